// A mixer with an offline device, and clips made for checking frames exactly.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OfflineDevice.h"

namespace grooble::audio::testing {

// `frames` long; sample 0 is `amp` on both sides, the rest silence.
inline AudioClip ImpulseClip(int64_t frames, float amp = 0.5f) {
    std::vector<float> s(size_t(frames) * 2, 0.0f);
    s[0] = s[1] = amp;
    return AudioClip::FromSamples("impulse", std::move(s));
}

inline AudioClip ConstantClip(int64_t frames, float value) {
    return AudioClip::FromSamples("dc", std::vector<float>(size_t(frames) * 2, value));
}

// Each frame's value tells its own position: (pos + 1) / frames * 0.5 (left), negated (right).
inline AudioClip PositionClip(int64_t frames) {
    std::vector<float> s(size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        s[size_t(i) * 2] = 0.5f * float(i + 1) / float(frames);
        s[size_t(i) * 2 + 1] = -s[size_t(i) * 2];
    }
    return AudioClip::FromSamples("position", std::move(s));
}

// The voices alone: no room and no DC blocker. The limiter stays, and under its ceiling it passes
// the mix through untouched, kLate frames late.
inline MixerConfig DryConfig(MixerConfig config = {}) {
    config.roomSend = 0;
    config.dcBlockerHz = 0;
    return config;
}

// Output frames between a mixer frame and the output frame that carries it.
inline constexpr int64_t kLate = Mixer::kLatencyFrames;

class MixerTest : public ::testing::Test {
protected:
    explicit MixerTest(MixerConfig config = DryConfig(), int block = 512) : mixer(config), device(block) {
        device.Start(mixer);
    }

    // Renders the next `frames` frames and returns them (interleaved stereo).
    std::vector<float> Render(int64_t frames) {
        std::vector<float> out;
        device.Render(frames, &out);
        mixer.Update();
        return out;
    }

    Mixer mixer;
    OfflineDevice device;
};

inline int64_t FirstNonZero(const std::vector<float>& s, int64_t from = 0) {
    for (size_t i = size_t(from) * 2; i < s.size(); ++i)
        if (s[i] != 0.0f) return int64_t(i / 2);
    return -1;
}

}  // namespace grooble::audio::testing

/*
 * Turns the delay between an audio stamp and its sound into the engine's picture delay, and
 * estimates that delay from a player's taps. Ms chooses between the stored and the reported value,
 * and the setters save before Apply passes the result on in seconds. LatencyCalibration only
 * computes a figure; it stores and applies nothing.
 */
#include "game/foundation/AudioLatency.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"

using grooble::Engine;

int AudioLatency::DefaultMs(int64_t heardDelayFrames) {
    // Half the sample rate is added to round to nearest: at 48 kHz, 1000 frames give 1024000 /
    // 48000 = 21 ms. A negative delay counts as 0.
    const int64_t ms =
        (std::max<int64_t>(heardDelayFrames, 0) * 1000 + grooble::audio::kSampleRate / 2) / grooble::audio::kSampleRate;
    return int(std::min<int64_t>(ms, kMaxMs));
}

int AudioLatency::ReportedMs(Engine& engine) {
    auto& audio = grooble::AudioEngine::Of(engine);
    grooble::audio::IAudioDevice& device = audio.device();
    if (!device.realtime()) return 0;
    return DefaultMs(int64_t(audio.clock().lookAheadFrames()) + grooble::audio::Mixer::kLatencyFrames +
                     device.outputLatencyFrames());
}

bool AudioLatency::IsStored(Engine& engine) { return grooble::PlayerPrefs::Of(engine).HasKey(KEY_LATENCY); }

int AudioLatency::Ms(Engine& engine) {
    if (!IsStored(engine)) return ReportedMs(engine);
    return std::clamp(grooble::PlayerPrefs::Of(engine).GetInt(KEY_LATENCY, 0), 0, kMaxMs);
}

void AudioLatency::SetMs(Engine& engine, int ms) {
    auto& prefs = grooble::PlayerPrefs::Of(engine);
    prefs.SetInt(KEY_LATENCY, std::clamp(ms, 0, kMaxMs));
    prefs.Save();
    Apply(engine);
}

void AudioLatency::UseReported(Engine& engine) {
    auto& prefs = grooble::PlayerPrefs::Of(engine);
    prefs.DeleteKey(KEY_LATENCY);
    prefs.Save();
    Apply(engine);
}

void AudioLatency::Apply(Engine& engine) { engine.SetPictureDelay(Ms(engine) / 1000.0); }

LatencyCalibration::LatencyCalibration(double firstClap, double beatSeconds)
    : firstClap_(firstClap), beat_(beatSeconds > 0 ? beatSeconds : 1) {}

void LatencyCalibration::OnTap(double at) {
    const double since = at - firstClap_;
    if (!std::isfinite(since) || since < -0.1 * beat_) return;
    // Offsets run from a tenth of a beat early to nine tenths late.
    const double k = std::floor(since / beat_ + 0.1);
    // With 0.5 s beats, a tap 0.97 s after the first clap gives k = floor(1.94 + 0.1) = 2 and an
    // offset of -0.03 s.
    offsets_.push_back(since - k * beat_);
}

std::optional<int> LatencyCalibration::ResultMs() const {
    if (int(offsets_.size()) < kMinTaps) return std::nullopt;
    std::vector<double> sorted = offsets_;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    // A negative median, from taps mostly ahead of the clap, becomes 0.
    return std::clamp(int(std::lround(median * 1000)), 0, AudioLatency::kMaxMs);
}

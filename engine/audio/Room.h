// The small shared room on the mixer's master: a feedback delay network of eight lines with
// damping, fed in mono by the channels' sends, read out through two orthogonal sums so that
// left and right are decorrelated. Short (0.45 s to -60 dB), deterministic, and its energy gain
// for white noise is unity, so a send of s gives a wet signal s^2 below the dry in power.
// Sized in the constructor; Process never allocates. Render thread.
#pragma once
#include <array>
#include <vector>

namespace grooble::audio {

class Room {
public:
    static constexpr int kLines = 8;

    explicit Room(double decaySeconds = 0.45, int sampleRate = 48000);

    // Adds the room's answer to `send` (mono, `frames` long) onto `out` (interleaved stereo).
    void Process(const float* send, float* out, int frames);
    void Reset();

private:
    void Step(float in, float& left, float& right);

    std::array<std::vector<float>, kLines> lines_;
    std::array<int, kLines> at_{};
    std::array<float, kLines> feedback_{};  // per line, for the decay time over its length
    std::array<float, kLines> damp_{};      // one-pole low-pass state in each line
    float outGain_ = 1;
};

}  // namespace grooble::audio

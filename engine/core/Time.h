// Game time. The fixed step is 1/128 s: a power of two, so accumulated float time stays exact,
// and exactly 375 frames at 48 kHz, which is what audio commands are stamped in.
#pragma once
#include <cstdint>

namespace grooble {

inline constexpr double kFixedStep = 1.0 / 128.0;     // seconds
inline constexpr int64_t kAudioFramesPerStep = 375;   // at 48 kHz
inline constexpr double kMaxFrameDelta = 1.0 / 3.0;   // seconds; longer stalls are dropped

struct Time {
    double time = 0;               // scaled game seconds since start
    double unscaledTime = 0;       // seconds since start
    float deltaTime = 0;           // scaled seconds of this frame
    float unscaledDeltaTime = 0;   // seconds of this frame
    float timeScale = 1;
    double fixedTime = 0;          // scaled seconds at the fixed step being run or last run
    float fixedDeltaTime = static_cast<float>(kFixedStep);
    int64_t fixedStepIndex = 0;    // steps run so far; the stamp of audio commands
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    double wallClockStart = 0;     // seconds since 1970 when the engine started

    // Wall-clock seconds since 1970, advancing with unscaled game time (simulated headless).
    double WallClockNow() const { return wallClockStart + unscaledTime; }

    // Audio frame that a command issued now is stamped with (relative to the audio origin).
    int64_t StampFrame() const { return fixedStepIndex * kAudioFramesPerStep; }
};

}  // namespace grooble

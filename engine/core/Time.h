// Game time. The fixed step is 1/128 s, exactly 375 frames at 48 kHz, which is what audio
// commands are stamped in. Time is counted in whole audio frames (integers, like the audio
// clock) and the seconds are derived from that count: summing frame deltas in floating
// seconds drifts (1/60 s is not exact in binary) and after 30 minutes loses a fixed step.
#pragma once
#include <cstdint>

namespace grooble {

inline constexpr double kFixedStep = 1.0 / 128.0;       // seconds
inline constexpr int64_t kAudioFramesPerStep = 375;     // at 48 kHz
inline constexpr int64_t kTimeFramesPerSecond = 48000;  // the unit game time is counted in
inline constexpr double kMaxFrameDelta = 1.0 / 3.0;     // seconds; longer stalls are dropped

struct Time {
    double time = 0;          // scaled game seconds since start (timeFrames / 48000)
    double unscaledTime = 0;  // seconds since start (unscaledTimeFrames / 48000)
    int64_t timeFrames = 0;   // scaled game time in whole 48 kHz frames
    int64_t unscaledTimeFrames = 0;
    float deltaTime = 0;          // scaled seconds of this frame
    float unscaledDeltaTime = 0;  // seconds of this frame
    float timeScale = 1;
    double fixedTime = 0;  // scaled seconds at the fixed step being run or last run
    float fixedDeltaTime = static_cast<float>(kFixedStep);
    int64_t fixedStepIndex = 0;  // steps run so far; the stamp of audio commands
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    double wallClockStart = 0;  // seconds since 1970 when the engine started
    // Seconds between a stamp and the moment the player hears it (look-ahead, limiter, device
    // buffer, the output's own latency): what is drawn from the music runs that much behind.
    double pictureDelay = 0;

    // Wall-clock seconds since 1970, advancing with unscaled game time (simulated headless).
    double WallClockNow() const { return wallClockStart + unscaledTime; }

    // The music's time as the player hears it now: the one time dances, beat effects, the
    // loop-clock bar and the record timer are drawn from.
    double MusicPictureTime() const { return time - pictureDelay; }

    // Audio frame that a command issued now is stamped with (relative to the audio origin).
    int64_t StampFrame() const { return fixedStepIndex * kAudioFramesPerStep; }
};

}  // namespace grooble

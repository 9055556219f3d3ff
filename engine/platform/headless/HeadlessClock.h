// Simulated time for headless runs: frames are whole blocks of audio frames, so game time
// follows the offline mix exactly (800 frames at 48 kHz = 1/60 s per frame) and a session is
// the same on every machine and every run. Owned by the headless runner; main thread only.
#pragma once
#include <cstdint>

namespace grooble {

class HeadlessClock {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kFramesPerFrame = 800;  // audio frames per game frame

    // Seconds of one game frame.
    static constexpr double FrameSeconds() { return double(kFramesPerFrame) / kSampleRate; }
    // Whole game frames that make up `seconds` (rounded to the nearest, at least 0).
    static int64_t FramesFor(double seconds);

    // Counts what was run (audio frames since the start).
    void Advance(int64_t gameFrames) { audioFrames_ += gameFrames * kFramesPerFrame; }
    int64_t audioFrames() const { return audioFrames_; }
    double seconds() const { return double(audioFrames_) / kSampleRate; }

private:
    int64_t audioFrames_ = 0;
};

}  // namespace grooble

// Ties game time to the audio clock. Game time is the mixer's rendered frame
// count plus a fixed look-ahead, so the two can never drift; a command stamped
// with fixed step k applies at mixer frame origin + k * 375, which the look-ahead
// keeps in the mixer's future. Main thread.
#pragma once
#include <cstdint>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioFormat.h"

namespace grooble::audio {

class AudioClock {
public:
    // 50 ms: more than a 60 Hz frame (800 frames) plus a fixed step (375) plus a
    // 1024-frame device block, so a stamp in the recent past is still ahead.
    static constexpr int kDefaultLookAheadFrames = 2400;

    explicit AudioClock(int lookAheadFrames = kDefaultLookAheadFrames) : lookAhead_(lookAheadFrames) { Attach(0, 0.0); }

    // From now on game time `gameSeconds` corresponds to device frame
    // `deviceFrame` plus the look-ahead (used when a device starts or restarts).
    void Attach(int64_t deviceFrame, double gameSeconds);

    int lookAheadFrames() const { return lookAhead_; }
    // Changes the look-ahead and keeps the origin, so stamps keep their frames (the loop grid
    // stays put): a longer look-ahead moves game time forward at once, a shorter one holds it
    // back until the device has caught up. For backends whose main thread can stall longer
    // than the look-ahead while the device plays on (the web).
    void SetLookAhead(int frames) { lookAhead_ = frames; }
    int64_t originFrame() const { return origin_; }
    // Mixer frame at which a command stamped with fixed step `step` applies.
    int64_t FrameOfStep(int64_t step) const { return origin_ + step * kFramesPerStep; }
    int64_t FrameOfTime(double gameSeconds) const;
    double TimeOfFrame(int64_t frame) const { return double(frame - origin_) / kSampleRate; }

    // Real-time devices: the game time (seconds) the engine may advance to now.
    // Between device callbacks the position is extrapolated with the wall clock,
    // by at most one block, and never goes backwards.
    double GameTimeFor(DevicePosition position, double wallNow, int blockFrames);
    // Offline device: the mixer frame to render up to for game time `gameSeconds`.
    int64_t RenderTargetFor(double gameSeconds) const { return FrameOfTime(gameSeconds) - lookAhead_; }

private:
    int lookAhead_;
    int64_t origin_ = 0;
    double lastEstimate_ = 0;  // frames
};

}  // namespace grooble::audio

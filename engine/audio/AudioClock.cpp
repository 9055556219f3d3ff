/*
 * Converts between game seconds and mixer frames through one origin, which Attach sets.
 */
#include "engine/audio/AudioClock.h"

#include <algorithm>
#include <cmath>

namespace grooble::audio {

void AudioClock::Attach(int64_t deviceFrame, double gameSeconds) {
    origin_ = deviceFrame + lookAhead_ - std::llround(gameSeconds * kSampleRate);
    // Resets the estimate, so a device restarting at a lower frame is not held at the old maximum.
    lastEstimate_ = double(deviceFrame);
}

int64_t AudioClock::FrameOfTime(double gameSeconds) const { return origin_ + std::llround(gameSeconds * kSampleRate); }

double AudioClock::GameTimeFor(DevicePosition position, double wallNow, int blockFrames) {
    double estimate = double(position.frames);
    if (position.wallSeconds > 0) {
        const double since = std::max(0.0, wallNow - position.wallSeconds) * kSampleRate;
        // With 512-frame blocks, 20 ms (960 frames) adds only 512.
        estimate += std::min(since, double(blockFrames));
    }
    lastEstimate_ = std::max(lastEstimate_, estimate);
    return (lastEstimate_ + lookAhead_ - double(origin_)) / kSampleRate;
}

}  // namespace grooble::audio

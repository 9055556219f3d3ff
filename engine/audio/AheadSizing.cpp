/*
 * Raises the amount kept ahead in one call and lowers it gradually.
 */
#include "engine/audio/AheadSizing.h"

#include <algorithm>
#include <cmath>

namespace grooble::audio {

int NextAheadFrames(const AheadSizing& s, int current, int64_t gapFrames, double elapsedSeconds, int64_t stallFrames) {
    current = std::clamp(current, s.minFrames, s.maxFrames);
    if (gapFrames > stallFrames) return current;
    // With the defaults a gap of 4000 needs 4000 * 1.25 + 512 = 5512; a short gap one second later
    // gives 5032.
    const double need = double(std::max<int64_t>(gapFrames, 0)) * s.margin + s.extraFrames;
    if (need > current) return std::min(s.maxFrames, int(std::ceil(need)));
    const double shrunk = current - std::max(0.0, elapsedSeconds) * s.shrinkFramesPerSecond;
    return std::clamp(int(std::ceil(std::max(need, shrunk))), s.minFrames, current);
}

}  // namespace grooble::audio

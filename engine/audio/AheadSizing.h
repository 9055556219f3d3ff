// How much audio to keep rendered ahead of a consumer that is served in bursts: the web
// backends size their output queue (main-thread pump), the mixer thread's ring fill and the
// clock's look-ahead with it, from the gaps they measure between their own wake-ups. A gap that
// would drain the current amount grows it at once; quiet periods shrink it slowly, so one slow
// frame does not cost latency for long. Pure; any thread.
#pragma once
#include <cstdint>

namespace grooble::audio {

struct AheadSizing {
    int minFrames = 2400;                // never less (48 kHz frames)
    int maxFrames = 12000;               // never more: longer gaps are stalls, not sizing input
    double margin = 1.25;                // kept ahead per frame of measured gap
    int extraFrames = 512;               // plus one render block
    double shrinkFramesPerSecond = 480;  // 10 ms less per second without a long gap
};

// The amount to keep ahead after a gap of `gapFrames` between two wake-ups, given the amount
// `current` and the `elapsedSeconds` since the previous call. Gaps beyond `stallFrames` are
// stalls (the caller restarts its output): they leave the amount as it is.
int NextAheadFrames(const AheadSizing& sizing, int current, int64_t gapFrames, double elapsedSeconds,
                    int64_t stallFrames);

}  // namespace grooble::audio

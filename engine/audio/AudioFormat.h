// Fixed format of the mixer and the tie between audio frames and fixed steps.
// Shared by every audio file; plain constants, any thread.
#pragma once
#include <cstdint>

namespace grooble::audio {

inline constexpr int kSampleRate = 48000;  // frames per second
inline constexpr int kChannels = 2;        // interleaved stereo float32
inline constexpr int kFixedStepsPerSecond = 128;
// 48000 / 128: one fixed step of the game is exactly this many frames.
inline constexpr int64_t kFramesPerStep = kSampleRate / kFixedStepsPerSecond;
static_assert(kFramesPerStep * kFixedStepsPerSecond == kSampleRate);

// Volume ramps and fades: 5 ms, short enough to feel instant, long enough not to click.
inline constexpr int kRampFrames = 240;

}  // namespace grooble::audio

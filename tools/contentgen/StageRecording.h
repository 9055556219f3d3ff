// Stages recorded through the game's own mixer (grooble::audio::Mixer), the way the music stage
// and Mix Beats play them: one channel per performer at the performers' volume, every performer
// restarted on each tick of the loop clock with its next variation, the level theme under the
// stage. Also the searches that pick which stages to record. Owned by tools/contentgen; pure
// functions, safe from any thread on their own clips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace grooble::contentgen {

// A performer as the stage plays it.
struct StagePart {
    std::string id{};
    std::vector<audio::AudioClip> variations{};  // in the order its taps go round
    float pan = 0;                               // its own place, -1 left .. 1 right (the level's `pan`)
    bool loopClip = false;                       // the clip loops between ticks (Mix Beats)
};

struct PlacedPart {
    const StagePart* part = nullptr;
    int firstVariation = 0;  // the variation it plays on the first tick
    float pan = 0;           // where its channel sounds from the start, -1 left .. 1 right
};

struct StageSetup {
    int64_t loopFrames = 0;    // the loop clock's tick, frames
    int loops = 1;             // ticks recorded
    float volume = 1.0f;       // of every performer's channel
    audio::AudioClip theme{};  // looping under the stage from frame 0; empty: none
    float themeVolume = 0.5f;
    bool limited = true;  // false: the mixer's bus before its limiter (a ceiling out of reach)
    bool room = true;     // false: no channel sends to the room (the performers' own placement)
};

// The mix the mixer outputs, interleaved stereo, loops * loopFrames frames from the first tick
// as heard (the limiter's look-ahead taken off, so frame 0 is the first tick).
std::vector<float> RecordStage(const std::vector<PlacedPart>& parts, const StageSetup& setup);

// One performer alone for one tick as the mixer's voice path places it: its clip at `volume`
// through the mixer's pan law (PanGains) at `pan`, dry (before the room and the master chain).
// Interleaved stereo, `loopFrames` frames; a looping clip wraps, a short one ends in silence.
std::vector<float> DryStem(const StagePart& part, int variation, int64_t loopFrames, float volume, float pan);

// One clip alone at `volume` for its length (a menu track), interleaved stereo.
std::vector<float> RecordClip(const audio::AudioClip& clip, float volume);

// Mono PCM at 48 kHz as a clip the mixer plays.
audio::AudioClip ClipFromMono(std::string name, std::vector<float> mono);

// Greedy search for the hardest stage: from `base` (the theme's bus or empty), each step adds
// the stem that raises the true peak of the sum most, until `slots` are taken. Stems are one
// performer each, interleaved stereo; returns their indices in order.
std::vector<int> HardestStage(const std::vector<std::vector<float>>& stems, const std::vector<float>& base, int slots);

// `count` distinct picks of 0..n-1 (all of them when n <= count), from the seeded generator.
std::vector<int> PickDistinct(int n, int count, uint64_t seed);

}  // namespace grooble::contentgen

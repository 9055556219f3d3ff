// One loop variation of a stage character: the dance played looping on track 0 and the clip
// that sounds with it, started together on every tick that plays this variation.
// Read-only content, owned by its GroobleLevelItem. Main thread.
#pragma once
#include <string>
#include <utility>

#include "engine/audio/AudioClip.h"

struct GroobleAnimSoundConfig {
    std::string animationName;
    grooble::audio::AudioClip sound;

    GroobleAnimSoundConfig() = default;
    GroobleAnimSoundConfig(std::string animation, grooble::audio::AudioClip clip)
        : animationName(std::move(animation)), sound(std::move(clip)) {}
};

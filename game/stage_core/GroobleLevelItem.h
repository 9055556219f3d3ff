// One character of a level: identity, palette icons, skeleton and skin, ad lock and its loop
// variations. Read-only content owned by its LevelAsset; the stage compares characters by the
// address of this object, the event bus and the preference store by `id`. Main thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/skeleton/SkeletonData.h"
#include "game/stage_core/GroobleAnimSoundConfig.h"

struct GroobleLevelItem {
    std::string id;
    const grooble::Sprite* iconOn = nullptr;                         // the draggable, coloured icon
    const grooble::Sprite* iconOff = nullptr;                        // the greyed icon while on stage
    std::shared_ptr<const grooble::SkeletonData> skeletonDataAsset;  // null: keep the template's
    bool isAds = false;
    std::vector<GroobleAnimSoundConfig> animSoundConfig{{"Sound_1", {}}, {"Sound_2", {}}};
    std::string skinName;
    std::string name;  // display name (palette caption)
    float pan = 0;     // where the performer sounds: -1 hard left .. 1 hard right, 0 centre
};

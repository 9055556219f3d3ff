// The authoring check of the Mix Monsters content: logs every skin of a step's skeleton that
// no choice of the step names, so a skin drawn but never offered shows up. Has no caller in
// the game; the content generator offers the same check ("grooble_contentgen check-skin") and
// a test runs it over the shipped content. Main thread only.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "game/monsters/DataModeMixMonsters.h"

namespace grooble {
class SkeletonData;
}

class CheckSkinController : public grooble::Component {
public:
    // Not owned: the catalogue owns the content.
    const DataModeMixMonsters* dataModeMixMonsters = nullptr;
    // One per step, in step order; null for a step without a skeleton (the Music step).
    std::vector<std::shared_ptr<const grooble::SkeletonData>> skeletonDataAssets;

    // For skeleton i and step i, each skin in data order without a choice of that exact name:
    // "Miss skin: <skin> on part <step's partDataMain.partName>". Changes no data.
    void CheckSkin();
};

/*
 * Dresses, animates and places the skeletons of a monster display from a saved monster.
 * FillMonsterDisplay pairs each display with the saved part of its type and calls OnInit, which
 * sets the skin and pose, then the animation, then the position. Each method that uses the
 * skeleton graphic first initializes it if it is not yet valid, and skips that work when there is
 * none.
 */
#include "game/monsters/PartCharactersMixDisplay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonData.h"

using namespace grooble;

void PartCharactersMixDisplay::Awake() {
    // A graphic assigned beforehand is kept; the search only fills an empty reference.
    if (!skeletonGraphic) skeletonGraphic = gameObject().GetComponentInChildren<SkeletonGraphic>(true);
}

void PartCharactersMixDisplay::OnInit(const PartCharacterInfo& info, const std::string* anim) {
    if (SkeletonGraphic* g = skeletonGraphic.Get()) {
        if (!g->valid()) g->Initialize(false);
        if (!g->SetSkin(info.partName)) {
            const SkeletonData* data = g->skeletonData();
            if (data && !data->skins().empty()) g->SetSkin(&data->skins().front());
        }
        // Comes before the animation starts, so the new skin begins from its setup pose.
        g->SetToSetupPose();
    }
    if (anim) OnChangeAnimation(*anim);
    // Runs even without a skeleton graphic. A saved X of 1.5 becomes 150 UI units, while a Z of
    // 1.5 stays 1.5.
    transform().SetLocalPosition(
        {info.positionX * kUiUnitsPerWorldUnit, info.positionY * kUiUnitsPerWorldUnit, info.positionZ});
}

void PartCharactersMixDisplay::OnChangeSkin(const std::string& skinName) {
    SkeletonGraphic* g = skeletonGraphic.Get();
    if (!g) return;
    if (!g->valid()) g->Initialize(false);
    std::string error;
    if (!g->SetSkin(skinName, &error)) Log::Error(error);
    g->SetToSetupPose();
}

void PartCharactersMixDisplay::OnChangeAnimation(const std::string& anim) {
    if (SkeletonGraphic* g = skeletonGraphic.Get()) {
        if (!g->valid()) g->Initialize(false);
        g->SetAnimation(0, anim, true);
    }
}

void FillMonsterDisplay(std::span<const Ref<PartCharactersMixDisplay>> displays, const CharactersMixInfo& monster,
                        const std::string* anim) {
    for (const Ref<PartCharactersMixDisplay>& ref : displays) {
        PartCharactersMixDisplay* d = ref.Get();
        if (!d) continue;
        auto it = monster.partsCharacters.find(d->type);
        if (it != monster.partsCharacters.end()) d->OnInit(it->second, anim);
    }
}

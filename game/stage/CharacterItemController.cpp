/*
 * Turns a character's level data into what its slot shows and plays. Setup comes first: it loads
 * the skeleton, picks the skin, starts the idle dance and adds the level's effects. After that,
 * soundIndex is the state shared by the overrides: the animation and the clip are both looked up
 * with it, and AddSoundIndex moves it on.
 */
#include "game/stage/CharacterItemController.h"

#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/foundation/SceneSingleton.h"
#include "game/stage_core/DataController.h"
#include "game/stage_core/GroobleLevelItem.h"

using namespace grooble;

namespace {
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(first, last - first + 1);
}
}  // namespace

std::string CharacterItemController::IdleAnimationName() const {
    SkeletonGraphic* g = animation.Get();
    if (g && g->FindAnimation("Idle")) return "Idle";
    return "idle";
}

// With null itemData the skeleton still gets its idle dance, and the methods that read config give
// nothing.
void CharacterItemController::Setup(const GroobleLevelItem* itemData, std::function<void()> removeAction) {
    config = itemData;
    removeCharacterAction = std::move(removeAction);
    if (SkeletonGraphic* g = animation.Get()) {
        if (itemData && itemData->skeletonDataAsset) g->skeletonDataAsset = itemData->skeletonDataAsset;
        // The asset has to be set before this, so that the skin and the idle name below are looked
        // up in this character's skeleton.
        g->Initialize(true);
        if (itemData && !itemData->skinName.empty()) {
            // Stray blanks around the name in the data would otherwise make the skin lookup miss.
            const std::string_view skin = Trim(itemData->skinName);
            std::string error;
            if (!g->SetSkin(skin, &error)) Log::Error(error);
            g->SetToSetupPose();
        }
        g->SetAnimation(0, IdleAnimationName(), true);
    }
    if (auto* data = DesignPattern::SceneSingleton<DataController>::Instance()) {
        if (const VfxModeLevel* vfx = data->GetVfxDataByModeId()) {
            // The appear effect is not kept, while the play effect is held in vfxPlayMusic and
            // starts hidden.
            if (vfx->vfxAppear) CreateVfxMusic(*vfx->vfxAppear);
            if (vfx->vfxMusicPlay) {
                vfxPlayMusic = CreateVfxMusic(*vfx->vfxMusicPlay);
                ShowVfx(false);
            }
        }
    }
}

void CharacterItemController::OnPlaySoundAnim() {
    if (!config || config->animSoundConfig.empty()) return;
    // The same wrapped index as in VariationClip, so that picture and sound come from one entry.
    const auto& variation = config->animSoundConfig[static_cast<size_t>(soundIndex) % config->animSoundConfig.size()];
    if (SkeletonGraphic* g = animation.Get()) g->SetAnimation(0, variation.animationName, true);
}

// Wraps at the end: with 3 variations, 2 goes back to 0. Without variations the index rests at 0.
void CharacterItemController::AddSoundIndex() {
    const int count = config ? static_cast<int>(config->animSoundConfig.size()) : 0;
    soundIndex = count > 0 ? (soundIndex + 1) % count : 0;
}

const AudioClip* CharacterItemController::VariationClip() {
    if (!config || config->animSoundConfig.empty()) return nullptr;
    return &config->animSoundConfig[static_cast<size_t>(soundIndex) % config->animSoundConfig.size()].sound;
}

void CharacterItemController::ShowIdle() {
    if (SkeletonGraphic* g = animation.Get()) {
        g->ClearTrack(0);
        g->SetToSetupPose();
        g->SetAnimation(0, IdleAnimationName(), true);
    }
}

ObserverData CharacterItemController::PreviewKey() const { return ObserverData(config ? config->id : std::string()); }

bool CharacterItemController::IsPreviewKey(const ObserverData& data) const {
    // The pointer form of any_cast gives null for data of another type instead of throwing.
    const std::string* id = std::any_cast<std::string>(&data);
    return id && config && *id == config->id;
}

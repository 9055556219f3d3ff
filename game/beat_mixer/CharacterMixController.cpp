/*
 * Turns one monster's config and the current `soundIndex` into the animation names, clip paths and
 * preview key that the shared performer code asks for. Setup stores the config pointer and resets
 * the index to 1; the other methods read both when called, so changing the index changes the next
 * dance and clip together. Without a config there is no clip and no dance.
 */
#include "game/beat_mixer/CharacterMixController.h"

#include <cstdint>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace grooble;

// `itemData` is kept as a pointer, not copied, so it must outlive its use here. Null leaves
// `parts` as they are and sets the id to 0.
void CharacterMixController::Setup(const CharactersMixInfo* itemData, std::function<void()> removeAction) {
    config = itemData;
    soundIndex = 1;
    removeCharacterAction = std::move(removeAction);
    indexID = itemData ? itemData->id : 0;
    if (itemData) FillMonsterDisplay(parts, *itemData, nullptr);
    if (vfxMusic) {
        vfxPlayMusic = CreateVfxMusic(*vfxMusic);
        vfxStepsAsideForPanel_ = false;  // a glow under the feet, below the panel
        ShowVfx(false);
    }
}

void CharacterMixController::OnPlaySoundAnim(const std::string& soundId) {
    const std::string anim = soundId == kIdle || soundIndex < 2 ? soundId : soundId + kAlternateAnimSuffix;
    // Displays that no longer exist are skipped.
    for (const Ref<PartCharactersMixDisplay>& part : parts)
        if (PartCharactersMixDisplay* d = part.Get()) d->OnChangeAnimation(anim);
}

void CharacterMixController::AddSoundIndex() { soundIndex = soundIndex + 1 >= 3 ? 1 : soundIndex + 1; }

void CharacterMixController::PlayVariationAnimation() {
    if (config) OnPlaySoundAnim(config->soundID);
}

std::string CharacterMixController::ClipPath() const {
    if (!config) return {};
    return kBeatsPath + config->soundID + (soundIndex > 1 ? kAlternateClipSuffix : "");
}

const AudioClip* CharacterMixController::VariationClip() {
    if (!config) return nullptr;
    AssetCatalogue& catalogue = AssetCatalogue::Of(engine());
    std::string error;
    // A failure here is not logged, since an alternate clip is optional; only a missing main clip
    // is an error.
    if (const AudioClip* clip = catalogue.TryLoad<AudioClip>(ClipPath(), error)) return clip;
    // No alternate: the main clip again, while the dance still alternates.
    const std::string main = kBeatsPath + config->soundID;
    if (const AudioClip* clip = catalogue.TryLoad<AudioClip>(main, error)) return clip;
    Log::Error("error key sound " + main);
    return nullptr;
}

ObserverData CharacterMixController::PreviewKey() const { return ObserverData(config ? config->id : int32_t(0)); }

bool CharacterMixController::IsPreviewKey(const ObserverData& data) const {
    // The cast gives null when the data holds another type, so such a key simply doesn't match.
    const int32_t* id = std::any_cast<int32_t>(&data);
    return id && config && *id == config->id;
}

// A Mix Beats performer: one saved monster in a slot, shown through a monster display (one
// part skeleton per worn part) and sharing the stage performer's audio, tap panel, mute and
// preview (StagePerformerCore). Its two variations come from naming: beat B dances "B" to
// "Beats/B", then "B2" to "Beats/B_2" (the main clip when there is no alternate); its idle is
// always "Idle"; its preview key is the monster's integer id. Created and destroyed by its
// slot; owned by its GameObject; main thread only.
#pragma once
#include <string>
#include <vector>

#include "game/monsters/DataMix.h"
#include "game/monsters/PartCharactersMixDisplay.h"
#include "game/stage_core/StagePerformerCore.h"

class CharacterMixController : public StagePerformerCore {
public:
    static constexpr const char* kIdle = "Idle";
    static constexpr const char* kBeatsPath = "Beats/";
    static constexpr const char* kAlternateClipSuffix = "_2";
    static constexpr const char* kAlternateAnimSuffix = "2";

    std::vector<grooble::Ref<PartCharactersMixDisplay>> parts;
    int indexID = 0;
    const grooble::Template* vfxMusic = nullptr;
    std::vector<std::string> idleAnim;
    const CharactersMixInfo* config = nullptr;

    CharacterMixController() {
        soundIndex = 1;  // 1 = the beat, 2 = the alternate
        loopsClip_ = true;
    }

    void Setup(const CharactersMixInfo* itemData, std::function<void()> removeAction);
    // `soundId` on every display, track 0, looping: as given for "Idle" or variation 1, with
    // "2" appended for variation 2.
    void OnPlaySoundAnim(const std::string& soundId);
    void AddSoundIndex();
    bool EqualConfig(const CharactersMixInfo* itemData) const { return itemData == config; }

    const CharactersMixInfo* Config() const { return config; }
    // Resource path of the clip the next Play uses ("Beats/B" or "Beats/B_2"), before fallback.
    std::string ClipPath() const;

protected:
    void PlayVariationAnimation() override;
    const grooble::AudioClip* VariationClip() override;
    void AdvanceVariation() override { soundIndex = soundIndex == 1 ? 2 : 1; }
    void ShowIdle() override { OnPlaySoundAnim(kIdle); }
    grooble::ObserverData PreviewKey() const override;
    bool IsPreviewKey(const grooble::ObserverData& data) const override;
    const void* Content() const override { return config; }
};

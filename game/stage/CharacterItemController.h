// A performer of the music stage: one character in a stage slot with its UI skeleton, its own
// audio source and the shared tap panel (StagePerformerCore). Its variations are the
// character's `animSoundConfig` in order, its idle dance "Idle" (or "idle"), its preview key
// the character's id text. Created and destroyed by its slot; owned by its GameObject; main
// thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/skeleton/SkeletonGraphic.h"
#include "game/stage_core/StagePerformerCore.h"

struct GroobleLevelItem;

class CharacterItemController : public StagePerformerCore {
public:
    grooble::Ref<grooble::SkeletonGraphic> animation;
    std::vector<std::string> idleAnim;
    const GroobleLevelItem* config = nullptr;

    void Setup(const GroobleLevelItem* itemData, std::function<void()> removeAction);
    void OnPlaySoundAnim();
    void AddSoundIndex();
    bool EqualConfig(const GroobleLevelItem* itemData) const { return itemData == config; }

    const GroobleLevelItem* Config() const { return config; }
    // "Idle" when the skeleton has it, else "idle".
    std::string IdleAnimationName() const;

protected:
    void PlayVariationAnimation() override { OnPlaySoundAnim(); }
    const grooble::AudioClip* VariationClip() override;
    void AdvanceVariation() override { AddSoundIndex(); }
    void ShowIdle() override;
    grooble::ObserverData PreviewKey() const override;
    bool IsPreviewKey(const grooble::ObserverData& data) const override;
    const void* Content() const override { return config; }
};

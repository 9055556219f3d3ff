// The music stage's manager: the shared stage core (StageManagerCore: slots, loop clock,
// reset, preview backdrop) with what the music stage adds: the open level with its loop
// length and slot template, two slot layouts, the clock's pulse tween and the placing tap's
// result. Its slots are SoundGameplayItems. One per game scene, reached through
// SceneSingleton<MusicGameplayManager>. Owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/tween/TweenAnimation.h"
#include "game/stage_core/StageManagerCore.h"

class SoundGameplayItem;
class StageCombos;
struct GroobleLevelItem;
struct LevelAsset;

class MusicGameplayManager : public StageManagerCore {
public:
    std::vector<grooble::Ref<grooble::GameObject>> transformsGamePlayForm1;
    std::vector<grooble::Ref<grooble::GameObject>> transformsGamePlayForm2;
    std::vector<grooble::Ref<grooble::GameObject>> layoutForm1;
    std::vector<grooble::Ref<grooble::GameObject>> layoutForm2;
    grooble::Ref<grooble::TweenAnimation> _animation;
    const LevelAsset* _levelData = nullptr;
    grooble::Ref<StageCombos> combos;  // told of every clock tick, after the performers' restarts

    void OnSetTimeResetPlay(float time);
    void OnRefresh(const LevelAsset* levelData);
    bool AssignMusic(const GroobleLevelItem* currentData, DraggableComponent* draggableItem);
    // Live slots in order (for the screens, state dumps and tests).
    std::vector<SoundGameplayItem*> Slots() const;

protected:
    StageSlotCore* SlotOf(grooble::GameObject& copy) const override;
    void RebuildAfterReset() override { OnRefresh(_levelData); }
};

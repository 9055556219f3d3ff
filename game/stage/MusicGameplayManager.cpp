/*
 * Adds the music level to the shared stage core: its loop length drives the clock's pulse, and its
 * form picks one of two slot layouts. A tap is resolved to a slot by the core's TapWalk, and the
 * slot then makes the performer.
 */
#include "game/stage/MusicGameplayManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/stage/StageCombos.h"
#include "game/stage_core/StageRecorder.h"

using namespace grooble;

void MusicGameplayManager::OnSetTimeResetPlay(float time) {
    Log::Info("OnSetTimeResetPlay" + ShortestText(time));
    timeReset = time;
    if (TweenAnimation* a = _animation.Get()) a->duration = time;
    if (TimeCondition* clock = timeConditionReset.Get())
        clock->OnAddListener([this] {
            // The performers restart first, because a running bonus then puts its own dance on the
            // same animation track. In the other order the restart would replace that dance.
            PlayAllMusic();
            if (StageCombos* c = combos.Get()) c->OnLoopTick();
        });
}

bool MusicGameplayManager::AssignMusic(const GroobleLevelItem* currentData, DraggableComponent* draggableItem) {
    auto* slot = static_cast<SoundGameplayItem*>(TapWalk(currentData));
    // No slot means that nothing was placed. The caller works out why with IsFull.
    if (!slot) return false;
    slot->AssignItem(currentData, draggableItem);
    return true;
}

std::vector<SoundGameplayItem*> MusicGameplayManager::Slots() const { return SlotsAs<SoundGameplayItem>(); }

StageSlotCore* MusicGameplayManager::SlotOf(GameObject& copy) const {
    return copy.GetComponentInChildren<SoundGameplayItem>(true);
}

void MusicGameplayManager::OnRefresh(const LevelAsset* levelData) {
    _levelData = levelData;
    if (StageRecorder* r = recorder.Get(); r && levelData) r->levelName = levelData->title;
    ClearSlots();
    const bool form2 = levelData && levelData->isUsingForm2;
    // The slot parents are chosen before StartSpawn, after the old slots have been cleared. A null
    // level uses the first form.
    transformsSoundGamePlay = form2 ? transformsGamePlayForm2 : transformsGamePlayForm1;
    for (auto& g : layoutForm1)
        if (g) g->SetActive(!form2);
    for (auto& g : layoutForm2)
        if (g) g->SetActive(form2);
    StartSpawn(levelData ? levelData->itemSound : nullptr);
}

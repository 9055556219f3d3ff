#include "game/stage/MusicGameplayManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/stage_core/StageManagerCore.inl"

using namespace grooble;

template class StageManagerCore<SoundGameplayItem>;

void MusicGameplayManager::OnSetTimeResetPlay(float time) {
    Log::Info("OnSetTimeResetPlay" + ShortestText(time));
    timeReset = time;
    if (TweenAnimation* a = _animation.Get()) a->duration = time;
    if (TimeCondition* clock = timeConditionReset.Get()) clock->OnAddListener([this] { PlayAllMusic(); });
}

bool MusicGameplayManager::AssignMusic(const GroobleLevelItem* currentData, DraggableComponent* draggableItem) {
    return AssignWalk(currentData, draggableItem);
}

void MusicGameplayManager::OnRefresh(const LevelAsset* levelData) {
    _levelData = levelData;
    if (StageRecorder* r = recorder.Get(); r && levelData) r->levelName = levelData->title;
    ClearSlots();
    const bool form2 = levelData && levelData->isUsingForm2;
    transformsSoundGamePlay = form2 ? transformsGamePlayForm2 : transformsGamePlayForm1;
    for (auto& g : layoutForm1)
        if (g) g->SetActive(!form2);
    for (auto& g : layoutForm2)
        if (g) g->SetActive(form2);
    StartSpawn(levelData ? levelData->itemSound : nullptr);
}

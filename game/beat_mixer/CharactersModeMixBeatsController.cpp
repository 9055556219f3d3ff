#include "game/beat_mixer/CharactersModeMixBeatsController.h"

#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/stage_core/StageManagerCore.inl"

template class StageManagerCore<SoundMixItem>;

void CharactersModeMixBeatsController::OnSetTimeResetPlay(float time) {
    timeReset = time;
    if (TimeCondition* clock = timeConditionReset.Get()) clock->OnAddListener([this] { PlayAllMusic(); });
}

void CharactersModeMixBeatsController::OnRefresh() {
    ClearSlots();
    StartSpawn(soundMixObject);
}

void CharactersModeMixBeatsController::AssignMusic(const CharactersMixInfo* currentData, DraggableComponent* draggableItem) {
    AssignWalk(currentData, draggableItem);
}

void CharactersModeMixBeatsController::ClearStage() {
    ClearSlots();
    StartSpawn(nullptr);
}

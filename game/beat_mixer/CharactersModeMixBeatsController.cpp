/*
 * Runs the Mix Beats stage by leaving slot work to the shared core and supplying its own slot
 * type. The palette view calls OnSetTimeResetPlay and then OnRefresh on opening, AssignMusic on a
 * tap, and ClearStage on leaving.
 */
#include "game/beat_mixer/CharactersModeMixBeatsController.h"

#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/SoundMixItem.h"

using namespace grooble;

void CharactersModeMixBeatsController::OnSetTimeResetPlay(float time) {
    timeReset = time;
    if (TimeCondition* clock = timeConditionReset.Get()) clock->OnAddListener([this] { PlayAllMusic(); });
}

void CharactersModeMixBeatsController::OnRefresh() {
    ClearSlots();
    StartSpawn(soundMixObject);
}

void CharactersModeMixBeatsController::AssignMusic(const CharactersMixInfo* currentData,
                                                   DraggableComponent* draggableItem) {
    // The downcast holds because SlotOf finds nothing but SoundMixItems; a null from TapWalk
    // leaves the tap without effect.
    if (auto* slot = static_cast<SoundMixItem*>(TapWalk(currentData))) slot->AssignItem(currentData, draggableItem);
}

std::vector<SoundMixItem*> CharactersModeMixBeatsController::Slots() const { return SlotsAs<SoundMixItem>(); }

StageSlotCore* CharactersModeMixBeatsController::SlotOf(GameObject& copy) const {
    return copy.GetComponentInChildren<SoundMixItem>(true);
}

void CharactersModeMixBeatsController::ClearStage() {
    ClearSlots();
    StartSpawn(nullptr);
}

/*
 * Puts a character into a music slot and moves the placeholder out of its way. The shared core
 * makes the performer from the copy that PerformerOf searches, and Setup then gives it its
 * character and the action that removes it.
 */
#include "game/stage/SoundGameplayItem.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage_core/GroobleLevelItem.h"
#include "game/stage/MusicGameplayManager.h"

using namespace grooble;

void SoundGameplayItem::AssignItem(const GroobleLevelItem* itemData, DraggableComponent* draggableItem) {
    if (auto* performer = static_cast<CharacterItemController*>(MakePerformer(itemData ? itemData->pan : 0.0f)))
        performer->Setup(itemData, RemoveAction());
    // Runs even when no performer could be made. Null itemData gives a centred performer, with pan
    // 0.
    Placed(draggableItem);
}

CharacterItemController* SoundGameplayItem::CurrentCharacterItemController() const {
    return static_cast<CharacterItemController*>(Performer());  // PerformerOf found only this type
}

StagePerformerCore* SoundGameplayItem::PerformerOf(GameObject& copy) const {
    return copy.GetComponentInChildren<CharacterItemController>(true);
}

void SoundGameplayItem::ShowDefault(bool value, bool isSortingOrder) {
    Canvas* canvas = placeHolderCanvas.Get();
    GameObject* placeholder = defaultSound.Get();
    if (value) {
        // Ends the canvas's own sorting, so the placeholder is drawn in its parent's order again
        // as it slides back.
        if (canvas) canvas->overrideSorting = false;
        if (placeholder) DOLocalMoveY(*placeholder, 0.f, kSlideSeconds);
    } else {
        if (isSortingOrder && canvas) {
            canvas->overrideSorting = true;
            // Below the default order of 0, which puts the placeholder behind the performer while
            // it slides.
            canvas->sortingOrder = -1;
        }
        if (placeholder) DOLocalMoveY(*placeholder, kHiddenY, kSlideSeconds);
    }
}

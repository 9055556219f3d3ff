/*
 * Puts a monster into a Mix Beats slot and moves the slot's placeholder out of the way. AssignItem
 * has the core make the performer, sets it up with the monster and a removal action, then reports
 * the placement with the dragged icon.
 */
#include "game/beat_mixer/SoundMixItem.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/stage_core/ModeSwitch.h"
#include "game/foundation/SceneSingleton.h"

using namespace grooble;

void SoundMixItem::Awake() {
    StageSlotCore::Awake();
    if (UIButton* b = btnClickChangeModeMixMonster.Get())
        b->SetUpEvent(
            [] {
                // Looked up at the moment of the tap, so the slot holds no reference and a missing
                // ModeSwitch makes the tap do nothing.
                if (auto* menu = DesignPattern::SceneSingleton<ModeSwitch>::Instance())
                    menu->OnClickMixMonsterHandler();
            },
            true);
}

void SoundMixItem::AssignItem(const CharactersMixInfo* itemData, DraggableComponent* draggableItem) {
    if (auto* performer = static_cast<CharacterMixController*>(MakePerformer(SpreadPanByPlace())))
        performer->Setup(itemData, RemoveAction());
    Placed(draggableItem);
}

CharacterMixController* SoundMixItem::CurrentCharacterItemController() const {
    return static_cast<CharacterMixController*>(Performer());  // PerformerOf found only this type
}

StagePerformerCore* SoundMixItem::PerformerOf(GameObject& copy) const {
    return copy.GetComponentInChildren<CharacterMixController>(true);
}

void SoundMixItem::ShowDefault(bool value, bool isSortingOrder) {
    GameObject* placeholder = defaultSound.Get();
    if (!placeholder) return;
    if (value) {
        // Activated before the slide, since an earlier hide may have switched it off.
        placeholder->SetActive(true);
        DOLocalMoveY(*placeholder, kRestY, kSlideSeconds);
    } else {
        if (isSortingOrder) placeholder->SetActive(false);
        DOLocalMoveY(*placeholder, kHiddenY, kSlideSeconds);
    }
}

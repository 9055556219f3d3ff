#include "game/stage/SoundGameplayItem.h"

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "game/foundation/SceneSingleton.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/ui/EquipmentSlot.h"

using namespace grooble;

void SoundGameplayItem::Awake() {
    if (!equipmentSlot) equipmentSlot = gameObject().GetComponentInChildren<EquipmentSlot>(true);
    ShowDefault(true, true);
}

CharacterItemController* SoundGameplayItem::CurrentCharacterItemController() const {
    CharacterItemController* c = currentCharacterItemController.Get();
    return c && !c->IsDestroyed() ? c : nullptr;
}

void SoundGameplayItem::AssignItem(const GroobleLevelItem* itemData, DraggableComponent* draggableItem) {
    ShowDefault(false, true);
    GameObject* performer = animationSound ? engine().Instantiate(*animationSound, &gameObject()) : nullptr;
    if (performer) {
        performer->transform().SetLocalPosition({0, 0, 0});
        performer->SetName("Performer");  // one stable path whatever the template is called
    }
    CharacterItemController* controller = performer ? performer->GetComponentInChildren<CharacterItemController>(true) : nullptr;
    currentCharacterItemController = controller;
    Ref<SoundGameplayItem> self(this);
    if (controller) controller->Setup(itemData, [self] {
        if (self.IsAlive()) self->RemoveCharacterItemController();
    });
    if (auto* manager = DesignPattern::SceneSingleton<MusicGameplayManager>::Instance()) manager->Play();
    if (EquipmentSlot* slot = equipmentSlot.Get()) slot->OnItemDropped(draggableItem);
}

void SoundGameplayItem::RemoveCharacterItemController() {
    ShowDefault(true, true);
    OnReset();
}

void SoundGameplayItem::OnReset() {
    if (CharacterItemController* c = currentCharacterItemController.Get()) engine().Destroy(&c->gameObject());
    currentCharacterItemController.Reset();
    DOVirtual::DelayedCall(kStopDelaySeconds, [] {
        if (auto* manager = DesignPattern::SceneSingleton<MusicGameplayManager>::Instance()) manager->Stop();
    }, true);
    if (EquipmentSlot* slot = equipmentSlot.Get()) slot->OnRemoveEquip();
}

void SoundGameplayItem::ShowDefault(bool value, bool isSortingOrder) {
    Canvas* canvas = placeHolderCanvas.Get();
    GameObject* placeholder = defaultSound.Get();
    if (value) {
        if (canvas) canvas->overrideSorting = false;
        if (placeholder) DOLocalMoveY(*placeholder, 0.f, kSlideSeconds);
    } else {
        if (isSortingOrder && canvas) {
            canvas->overrideSorting = true;
            canvas->sortingOrder = -1;
        }
        if (placeholder) DOLocalMoveY(*placeholder, kHiddenY, kSlideSeconds);
    }
}

void SoundGameplayItem::Hide() {
    DOLocalMoveY(gameObject(), kHiddenY, kSlideSeconds);
    if (CharacterItemController* c = CurrentCharacterItemController()) c->OnHideUiClick();
}

// Bodies of StageSlotCore; included by the source that instantiates it, after the full
// declarations of its manager and performer.
#pragma once
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/foundation/SceneSingleton.h"
#include "game/stage_core/StageSlotCore.h"
#include "game/stage_core/SlotAdLock.h"
#include "game/ui/EquipmentSlot.h"

template <class Manager, class Performer, class Data>
void StageSlotCore<Manager, Performer, Data>::Awake() {
    if (!equipmentSlot) equipmentSlot = gameObject().template GetComponentInChildren<EquipmentSlot>(true);
    ShowDefault(true, true);
}

template <class Manager, class Performer, class Data>
Performer* StageSlotCore<Manager, Performer, Data>::CurrentCharacterItemController() const {
    Performer* c = currentCharacterItemController.Get();
    return c && !c->IsDestroyed() ? c : nullptr;
}

template <class Manager, class Performer, class Data>
SlotAdLock* StageSlotCore<Manager, Performer, Data>::HeldLock() const {
    SlotAdLock* l = adLock.Get();
    return l && !l->IsDestroyed() ? l : nullptr;
}

template <class Manager, class Performer, class Data>
void StageSlotCore<Manager, Performer, Data>::ReleaseLock() {
    if (SlotAdLock* l = HeldLock()) engine().Destroy(&l->gameObject());
    adLock.Reset();
}

template <class Manager, class Performer, class Data>
void StageSlotCore<Manager, Performer, Data>::AssignItem(const Data* itemData, DraggableComponent* draggableItem) {
    ReleaseLock();
    ShowDefault(false, true);
    grooble::GameObject* performer = animationSound ? engine().Instantiate(*animationSound, &gameObject()) : nullptr;
    if (performer) {
        performer->transform().SetLocalPosition({0, 0, 0});
        performer->SetName("Performer");  // one stable path whatever the template is called
    }
    Performer* controller = performer ? performer->template GetComponentInChildren<Performer>(true) : nullptr;
    currentCharacterItemController = controller;
    grooble::Ref<StageSlotCore> self(this);
    if (controller) {
        if (grooble::AudioSource* src = controller->audioSource.Get()) src->SetPan(PanFor(itemData));
        controller->Setup(itemData, [self] {
            if (self.IsAlive()) self->RemoveCharacterItemController();
        });
    }
    if (auto* manager = DesignPattern::SceneSingleton<Manager>::Instance()) manager->Play();
    if (EquipmentSlot* slot = equipmentSlot.Get()) slot->OnItemDropped(draggableItem);
}

template <class Manager, class Performer, class Data>
float StageSlotCore<Manager, Performer, Data>::PanFor(const Data* itemData) const {
    static_assert(sizeof(Data) > 0, "the content type must be complete here, or its pan goes unseen");
    if constexpr (requires { itemData->pan; }) {
        return itemData ? itemData->pan : 0.0f;
    } else {
        const auto* manager = DesignPattern::SceneSingleton<Manager>::Instance();
        if (!manager) return 0;
        const auto& anchors = manager->transformsSoundGamePlay;
        for (const grooble::GameObject* g = &gameObject(); g; g = g->parent())
            for (size_t i = 0; i < anchors.size(); ++i)
                if (anchors[i].Get() == g) return Performer::SpreadPan(int(i), int(anchors.size()));
        return 0;
    }
}

template <class Manager, class Performer, class Data>
void StageSlotCore<Manager, Performer, Data>::RemoveCharacterItemController() {
    ShowDefault(true, true);
    OnReset();
}

template <class Manager, class Performer, class Data>
void StageSlotCore<Manager, Performer, Data>::OnReset() {
    if (Performer* c = currentCharacterItemController.Get()) engine().Destroy(&c->gameObject());
    currentCharacterItemController.Reset();
    grooble::DOVirtual::DelayedCall(kStopDelaySeconds, [] {
        if (auto* manager = DesignPattern::SceneSingleton<Manager>::Instance()) manager->Stop();
    }, true);
    if (EquipmentSlot* slot = equipmentSlot.Get()) slot->OnRemoveEquip();
}

template <class Manager, class Performer, class Data>
void StageSlotCore<Manager, Performer, Data>::Hide() {
    ReleaseLock();
    grooble::DOLocalMoveY(gameObject(), kHiddenY, kSlideSeconds);
    if (Performer* c = CurrentCharacterItemController()) c->OnHideUiClick();
}

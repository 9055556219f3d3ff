/*
 * Fills and empties one slot of the stage. A fill runs MakePerformer, then the derived slot's own
 * setup, then Placed; emptying goes through OnReset, which destroys the performer and later asks
 * the manager to stop. Performer, lock and manager can go away independently of the slot, so they
 * are checked before use.
 */
#include "game/stage_core/StageSlotCore.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/stage_core/SlotAdLock.h"
#include "game/stage_core/StageManagerCore.h"
#include "game/ui/EquipmentSlot.h"

using namespace grooble;

void StageSlotCore::Awake() {
    if (!equipmentSlot) equipmentSlot = gameObject().GetComponentInChildren<EquipmentSlot>(true);
    ShowDefault(true, true);
}

// Get() may still hand back a component already marked destroyed, hence the second check.
StagePerformerCore* StageSlotCore::Performer() const {
    StagePerformerCore* c = currentCharacterItemController.Get();
    return c && !c->IsDestroyed() ? c : nullptr;
}

SlotAdLock* StageSlotCore::HeldLock() const {
    SlotAdLock* l = adLock.Get();
    return l && !l->IsDestroyed() ? l : nullptr;
}

// The reference is reset before the notice goes out, so listeners find the slot free. Without a
// live lock no notice is sent.
void StageSlotCore::ReleaseLock() {
    SlotAdLock* l = HeldLock();
    if (l) engine().Destroy(&l->gameObject());
    adLock.Reset();
    if (l) Observer::Instance().Notify(ObserverKey::STAGE_CHANGED);
}

// Overwrites the current performer's reference without destroying it, so an occupied slot must be
// emptied first. With no template the result is null and the placeholder stays hidden.
StagePerformerCore* StageSlotCore::MakePerformer(float pan) {
    ReleaseLock();
    ShowDefault(false, true);
    GameObject* performer = animationSound ? engine().Instantiate(*animationSound, &gameObject()) : nullptr;
    if (performer) {
        performer->transform().SetLocalPosition({0, 0, 0});
        performer->SetName("Performer");  // one stable path whatever the template is called
    }
    StagePerformerCore* controller = performer ? PerformerOf(*performer) : nullptr;
    currentCharacterItemController = controller;
    if (controller)
        if (AudioSource* src = controller->audioSource.Get()) src->SetPan(pan);
    return controller;
}

std::function<void()> StageSlotCore::RemoveAction() {
    return [self = Ref<StageSlotCore>(this)] {
        if (self.IsAlive()) self->RemoveCharacterItemController();
    };
}

void StageSlotCore::Placed(DraggableComponent* draggableItem) {
    if (manager.IsAlive()) manager->Play();
    if (EquipmentSlot* slot = equipmentSlot.Get()) slot->OnItemDropped(draggableItem);
    // Sent last, when the performer is set up and the icon released.
    Observer::Instance().Notify(ObserverKey::STAGE_CHANGED);
}

float StageSlotCore::SpreadPanByPlace() const {
    if (!manager.IsAlive()) return 0;
    const int count = int(manager->transformsSoundGamePlay.size());
    // Climbs from the slot to the nearest object that is one of the manager's anchors; with none
    // found, the pan is centred.
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        if (const int i = manager->AnchorIndex(g); i >= 0) return StagePerformerCore::SpreadPan(i, count);
    return 0;
}

// OnReset alone does not bring the placeholder back; this does both.
void StageSlotCore::RemoveCharacterItemController() {
    ShowDefault(true, true);
    OnReset();
}

void StageSlotCore::OnReset() {
    if (StagePerformerCore* c = currentCharacterItemController.Get()) engine().Destroy(&c->gameObject());
    currentCharacterItemController.Reset();
    DOVirtual::DelayedCall(
        kStopDelaySeconds,
        [m = manager] {
            if (m.IsAlive()) m->Stop();
        },
        true);
    if (EquipmentSlot* slot = equipmentSlot.Get()) slot->OnRemoveEquip();
    Observer::Instance().Notify(ObserverKey::STAGE_CHANGED);
}

// The performer is kept; only its tap panel closes as the slot slides down.
void StageSlotCore::Hide() {
    ReleaseLock();
    DOLocalMoveY(gameObject(), kHiddenY, kSlideSeconds);
    if (StagePerformerCore* c = Performer()) c->OnHideUiClick();
}

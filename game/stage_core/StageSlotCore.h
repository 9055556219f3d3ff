// What the two stages' slots share: the drop target for palette icons, at most one performer
// built from `animationSound`, filling, emptying (the delayed stop of the loop clock and the
// release of the palette icon) and lowering at a reset. The manager that spawned the slot is
// `manager`. A stage's slot derives from it: it names its performer type (PerformerOf), fills
// itself from its own content (AssignItem, through MakePerformer and Placed) and shows its own
// empty-slot placeholder (ShowDefault).
// Owns its performer; the stage manager owns the slot. Owned by its GameObject; main thread only.
#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "game/stage_core/StagePerformerCore.h"

class DraggableComponent;
class EquipmentSlot;
class SlotAdLock;
class StageManagerCore;

class StageSlotCore : public grooble::Component {
public:
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kHiddenY = -400.f;         // UI units below the rest position
    static constexpr float kStopDelaySeconds = 0.1f;  // unscaled

    grooble::Ref<grooble::GameObject> defaultSound;                   // the placeholder graphic
    const grooble::Template* animationSound = nullptr;                // the performer template
    grooble::Ref<StagePerformerCore> currentCharacterItemController;  // found by PerformerOf
    grooble::Ref<EquipmentSlot> equipmentSlot;
    grooble::Ref<SlotAdLock> adLock;         // set while the slot is held for a locked character
    grooble::Ref<StageManagerCore> manager;  // the manager that spawned this slot

    void RemoveCharacterItemController();
    void OnReset();
    virtual void ShowDefault(bool value, bool isSortingOrder) = 0;
    void Hide();
    // The live performer, or null; the stage's slot gives it typed as CurrentCharacterItemController().
    StagePerformerCore* Performer() const;
    // Held for an ad-locked character: empty, yet not free for a tap.
    SlotAdLock* HeldLock() const;
    void ReleaseLock();

protected:
    void Awake() override;

    // The stage's own performer component on a copy of `animationSound`, or null.
    virtual StagePerformerCore* PerformerOf(grooble::GameObject& copy) const = 0;

    // A fill's shared first half: the lock released, the placeholder away, the performer made
    // from `animationSound` at the slot's centre, kept, and sounding at `pan` (pan units). The
    // stage then sets the returned performer (null without one) up with its content and the
    // RemoveAction, and ends with Placed.
    StagePerformerCore* MakePerformer(float pan);
    // The fill's shared last half: the manager told (a first performer starts the loop clock),
    // the dragged icon released to the drop slot.
    void Placed(DraggableComponent* draggableItem);
    // What the performer's own remove does: empties this slot, unless it is gone already.
    std::function<void()> RemoveAction();
    // The pan of this slot's place in the row: the index of its anchor among the manager's.
    float SpreadPanByPlace() const;
};

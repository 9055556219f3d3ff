// What the two stages' slots share: the drop target for palette icons, at most one performer
// built from `animationSound`, filling, emptying (the delayed stop of the loop clock and the
// release of the palette icon) and lowering at a reset. `Manager` is the stage's manager (a
// scene singleton), `Performer` its performer (a StagePerformerCore), `Data` the content one
// performer stands for. How the empty-slot placeholder shows is each stage's own. Bodies in
// StageSlotCore.inl, instantiated once in each stage's slot source.
// Owns its performer; the stage manager owns the slot. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

class DraggableComponent;
class EquipmentSlot;
class SlotAdLock;

template <class Manager, class Performer, class Data>
class StageSlotCore : public grooble::Component {
public:
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kHiddenY = -400.f;  // UI units below the rest position
    static constexpr float kStopDelaySeconds = 0.1f;  // unscaled

    grooble::Ref<grooble::GameObject> defaultSound;  // the placeholder graphic
    const grooble::Template* animationSound = nullptr;  // the performer template
    grooble::Ref<Performer> currentCharacterItemController;
    grooble::Ref<EquipmentSlot> equipmentSlot;
    grooble::Ref<SlotAdLock> adLock;  // set while the slot is held for a locked character

    void AssignItem(const Data* itemData, DraggableComponent* draggableItem);
    void RemoveCharacterItemController();
    void OnReset();
    virtual void ShowDefault(bool value, bool isSortingOrder) = 0;
    void Hide();
    Performer* CurrentCharacterItemController() const;
    // Held for an ad-locked character: empty, yet not free for a tap.
    SlotAdLock* HeldLock() const;
    void ReleaseLock();

protected:
    void Awake() override;

private:
    // Where the performer for `itemData` sounds: the content's own pan when it has one, else
    // spread by this slot's place in the row.
    float PanFor(const Data* itemData) const;
};

/*
 * Holds one item and follows its drags to learn when it leaves. A drop fills the slot, lists the
 * refusing condition on the drop area and listens for the item's next drag. That drag's end either
 * keeps the item, when no area accepted it, or releases it and opens the slot again.
 */
#include "game/ui/EquipmentSlot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ui/DraggableComponent.h"
#include "game/ui/DropArea.h"

using namespace grooble;

void EquipmentSlot::Awake() {
    DropArea* area = GetComponent<DropArea>();
    if (!area) area = &gameObject().AddComponent<DropArea>();
    dropArea = area;
    dropSub_ = area->OnDropHandler.Listen(this, &EquipmentSlot::OnItemDropped);
    disableDropCondition = std::make_unique<DisableDropCondition>();
    OnShowDropImage(false);
}

void EquipmentSlot::OnDestroy() {
    // The drop area may outlive the slot (component destroyed alone): take our condition out.
    if (DropArea* area = dropArea.Get()) area->RemoveCondition(disableDropCondition.get());
}

void EquipmentSlot::OnShowDropImage(bool value) {
    // A filled slot ignores highlighting, so the draggable can call this without asking whether
    // the slot is free.
    if (hasItem_) return;
    if (Image* img = imageDrop.Get()) img->color = value ? Color{1, 1, 1, 1} : Color{0, 0, 0, 0};
}

void EquipmentSlot::OnItemDropped(DraggableComponent* draggable) {
    Log::Info("drop slot");
    if (hasItem_ || !draggable) return;
    CurrentItem = draggable;
    if (DropArea* area = dropArea.Get()) area->DropConditions.push_back(disableDropCondition.get());
    beginDragSub_ = draggable->OnBeginDragHandler.Listen(this, &EquipmentSlot::OnItemBeginDrag);
    // Must come before hasItem_ is set, since OnShowDropImage does nothing on a filled slot and
    // the image would stay lit.
    OnShowDropImage(false);
    hasItem_ = true;
}

// Fills the slot without a drag. A slot that already holds an item keeps it, as OnItemDropped
// returns early.
void EquipmentSlot::Initialize(DraggableComponent* currentItem) {
    if (!currentItem) {
        Log::Error("Tried to initialize the slot with an null item!");
        return;
    }
    OnItemDropped(currentItem);
}

void EquipmentSlot::OnRemoveEquip() {
    // An empty slot has nothing to release.
    if (!CurrentItem.IsAlive()) {
        CurrentItem.Reset();
        hasItem_ = false;
        if (DropArea* area = dropArea.Get()) area->RemoveCondition(disableDropCondition.get());
        return;
    }
    // Takes the same path as an item dropped elsewhere; the event is only a placeholder that
    // OnItemEndDrag does not read.
    PointerEventData none;
    OnItemEndDrag(none, true);
}

// Listens for the end only once a drag has begun. The drop that fills a slot is followed by that
// same drag's end event, which would otherwise empty the slot at once.
void EquipmentSlot::OnItemBeginDrag(PointerEventData&) {
    if (DraggableComponent* item = CurrentItem.Get())
        endDragSub_ = item->OnEndDragHandler.Listen(this, &EquipmentSlot::OnItemEndDrag);
}

void EquipmentSlot::OnItemEndDrag(PointerEventData&, bool dropped) {
    DraggableComponent* item = CurrentItem.Get();
    endDragSub_.Reset();
    // A refused drop keeps the item and beginDragSub_, so the next drag subscribes to its end
    // afresh.
    if (!dropped) return;
    if (DropArea* area = dropArea.Get()) area->RemoveCondition(disableDropCondition.get());
    Log::Info("EndExit");
    beginDragSub_.Reset();
    if (item) item->OnExitDragHandler.Invoke();
    CurrentItem.Reset();
    hasItem_ = false;
}

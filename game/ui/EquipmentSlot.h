// A slot that takes one dragged item through its DropArea: lights its drop image while a
// free slot is under a dragged item, refuses further drops while it holds one, and lets the
// item go when it is dragged away and dropped elsewhere (or on OnRemoveEquip).
// Owned by its GameObject; main thread only.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "game/ui/DisableDropCondition.h"

class DraggableComponent;
class DropArea;

class EquipmentSlot : public grooble::Component {
public:
    grooble::Ref<DropArea> dropArea;
    grooble::Ref<DraggableComponent> CurrentItem;
    std::unique_ptr<DisableDropCondition> disableDropCondition;
    grooble::Ref<grooble::Image> imageDrop;

    bool HasItem() const { return hasItem_; }

    void OnShowDropImage(bool value);
    void OnItemDropped(DraggableComponent* draggable);
    void OnEquip(DraggableComponent* draggable) { OnItemDropped(draggable); }
    void Initialize(DraggableComponent* currentItem);
    void OnRemoveEquip();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnItemBeginDrag(grooble::PointerEventData& e);
    void OnItemEndDrag(grooble::PointerEventData& e, bool dropped);
    bool hasItem_ = false;
    grooble::Subscription dropSub_, beginDragSub_, endDragSub_;
};

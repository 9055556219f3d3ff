// A draggable UI item (a palette icon): it follows the pointer while dragged, drawn above the
// rest of the UI by raising its own canvas to sorting order 100, lights the free slot under
// the pointer, and at release is dropped on the front-most DropArea that accepts it, or
// returns to where it started. Owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

class EquipmentSlot;

class DraggableComponent : public grooble::Component,
                           public grooble::IPointerDownHandler,
                           public grooble::IBeginDragHandler,
                           public grooble::IDragHandler,
                           public grooble::IEndDragHandler {
public:
    static constexpr int kDragSortingOrder = 100;

    grooble::UiEvent<grooble::PointerEventData&> OnBeginDragHandler;
    grooble::UiEvent<grooble::PointerEventData&> OnDragHandler;
    grooble::UiEvent<grooble::PointerEventData&, bool> OnEndDragHandler;
    grooble::UiEvent<grooble::GameObject*> OnDropFillObjectHandler;
    grooble::UiEvent<> OnExitDragHandler;

    bool FollowCursor = true;
    bool CanDrag = true;
    grooble::Vec3 StartPosition;  // UI units, z always 0
    grooble::Ref<grooble::Canvas> canvas;
    int currentSortingOrder = 0;
    grooble::Ref<EquipmentSlot> dropEnable;
    std::vector<grooble::RaycastResult> resultsDrop;

    void OnExit() { OnExitDragHandler.Invoke(); }

    void OnPointerDown(grooble::PointerEventData& e) override;
    void OnBeginDrag(grooble::PointerEventData& e) override;
    void OnDrag(grooble::PointerEventData& e) override;
    void OnEndDrag(grooble::PointerEventData& e) override;

protected:
    void Awake() override;
};

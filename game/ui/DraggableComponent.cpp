/*
 * Turns pointer events into the movement of one item and the events its listeners need. The press
 * records the start position, the drag moves the item and lights the slot under the pointer, and
 * the release looks for a DropArea. Either way the item's position goes back to the start; an
 * accepted item is also deactivated, and the flag passed to OnEndDragHandler tells listeners which
 * case it was.
 */
#include "game/ui/DraggableComponent.h"

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/ui/DropArea.h"
#include "game/ui/EquipmentSlot.h"

using namespace grooble;

void DraggableComponent::Awake() {
    gameObject().rect();
    canvas = GetComponentInParent<Canvas>();
    // Remembered here because OnBeginDrag overwrites the canvas's order and OnEndDrag puts this
    // value back.
    if (Canvas* c = canvas.Get()) currentSortingOrder = c->sortingOrder;
}

void DraggableComponent::OnPointerDown(PointerEventData&) {
    Vec2 p = transform().anchoredPosition;
    StartPosition = {p.x, p.y, 0};
}

void DraggableComponent::OnBeginDrag(PointerEventData& e) {
    if (!CanDrag) return;
    if (Canvas* c = canvas.Get()) {
        c->overrideSorting = true;
        c->sortingOrder = kDragSortingOrder;
    }
    OnBeginDragHandler.Invoke(e);
}

void DraggableComponent::OnDrag(PointerEventData& e) {
    if (!CanDrag) return;
    OnDragHandler.Invoke(e);
    if (FollowCursor) {
        // Pointer pixels into the parent's units: the canvas scale and any scaled parent below
        // the root canvas (a palette drawn at a smaller size), so the item stays under the pointer.
        float k = canvas ? canvas->scaleFactor() : 1.f;
        // With a canvas factor of 2 and a parent scaled to 0.5, scale is 1, so a pointer move of
        // 10 pixels moves the item 10 units.
        Vec2 scale{k, k};
        for (GameObject* g = gameObject().parent(); g; g = g->parent()) {
            if (auto* c = g->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
            scale.x *= g->transform().localScale.x;
            scale.y *= g->transform().localScale.y;
        }
        if (scale.x != 0 && scale.y != 0)
            gameObject().rect().anchoredPosition += Vec2{e.delta.x / scale.x, e.delta.y / scale.y};
    }
    // Darkens the slot lit by the previous move before looking again, so a slot the pointer has
    // left does not stay lit.
    if (EquipmentSlot* lit = dropEnable.Get()) lit->OnShowDropImage(false);
    resultsDrop.clear();
    EventSystem::Of(engine()).RaycastAll(e.position, resultsDrop);
    for (const RaycastResult& hit : resultsDrop) {
        GameObject* g = hit.gameObject.Get();
        dropEnable = g ? g->GetComponent<EquipmentSlot>() : nullptr;
        if (EquipmentSlot* slot = dropEnable.Get()) {
            slot->OnShowDropImage(true);
            break;
        }
    }
}

void DraggableComponent::OnEndDrag(PointerEventData& e) {
    if (!CanDrag) return;
    if (Canvas* c = canvas.Get()) {
        c->overrideSorting = false;
        c->sortingOrder = currentSortingOrder;
    }
    std::vector<RaycastResult> hits;
    EventSystem::Of(engine()).RaycastAll(e.position, hits);
    DropArea* target = nullptr;
    // The first DropArea among the hits decides: if it refuses, the ones behind it are not tried.
    for (const RaycastResult& hit : hits)
        if (GameObject* g = hit.gameObject.Get())
            if ((target = g->GetComponent<DropArea>())) break;
    Transform& t = gameObject().rect();
    if (target && target->Accepts(this)) {
        Ref<DropArea> area(target);
        gameObject().SetActive(false);
        t.anchoredPosition = {StartPosition.x, StartPosition.y};
        // The receiving area hears of the item before OnEndDragHandler makes the slot it came from
        // let go. The Ref guards the last call, since a handler may destroy the area.
        target->OnDropHandler.Invoke(this);
        OnEndDragHandler.Invoke(e, true);
        if (area) OnDropFillObjectHandler.Invoke(&area->gameObject());
        return;
    }
    t.anchoredPosition = {StartPosition.x, StartPosition.y};
    OnEndDragHandler.Invoke(e, false);
}

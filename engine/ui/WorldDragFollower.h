// Lets a world object follow the pointer: pressed on its box collider (the first one on the
// object or its children), dragging moves the object by the pointer's movement converted to
// world units by the main camera. Does nothing while that collider is disabled.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace grooble {

class BoxCollider2D;

class WorldDragFollower : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    bool isDragging() const { return dragging_; }

private:
    bool ColliderEnabled() const;
    bool dragging_ = false;
};

}  // namespace grooble

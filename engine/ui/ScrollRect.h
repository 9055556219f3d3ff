// A scroll view: dragging anywhere on it moves its content inside the viewport (vertical by
// default), clamped to the content's extent, and the content keeps moving after release with
// decelerating inertia. normalizedPosition 1 = top, 0 = bottom (vertical); 0 = left (horizontal).
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace grooble {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<GameObject> content;
    Ref<GameObject> viewport;  // empty = this object
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    Vec2 velocity;                    // UI units per second

    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    // Moves the content by `delta` UI units (clamped to its extent).
    void ScrollBy(Vec2 delta);
    void StopMovement() { velocity = {}; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

protected:
    void LateUpdate() override;

private:
    // Content and viewport bounds in the viewport's local units.
    bool Bounds(Rect& view, Rect& content) const;
    void Clamp();
    bool dragging_ = false;
};

}  // namespace grooble

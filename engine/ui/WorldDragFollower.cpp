/*
 * Turns pointer deltas into world movement in x and y, provided the collider was enabled when the
 * drag began.
 */
#include "engine/ui/WorldDragFollower.h"

#include "engine/core/Engine.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/Camera.h"

namespace grooble {

bool WorldDragFollower::ColliderEnabled() const {
    auto* c = gameObject().GetComponentInChildren<BoxCollider2D>(true);
    return c && c->enabled();
}

void WorldDragFollower::OnBeginDrag(PointerEventData&) { dragging_ = ColliderEnabled(); }

void WorldDragFollower::OnDrag(PointerEventData& e) {
    // Tested again on each move: disabling the collider mid-drag pauses the object, and
    // re-enabling it resumes without the missed deltas.
    if (!dragging_ || !ColliderEnabled()) return;
    Camera* cam = Camera::main(engine());
    if (!cam) return;
    float k = cam->PixelsPerUnit();
    Vec3 p = transform().position();
    transform().SetPosition({p.x + e.delta.x / k, p.y + e.delta.y / k, p.z});
}

void WorldDragFollower::OnEndDrag(PointerEventData&) { dragging_ = false; }

}  // namespace grooble

/*
 * Tests points against boxes by moving the point into each collider's local space, which keeps the
 * test axis-aligned even for rotated objects. WorldRaycast converts a screen point and hands it to
 * OverlapPointAll.
 */
#include "engine/ui/BoxCollider2D.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UiScene.h"

namespace grooble {

bool BoxCollider2D::OverlapPoint(Vec2 world) const {
    Vec2 local = transform().WorldMatrix().Inverse().Apply(world);
    // The offset is the box's centre: size 1 at offset 0 spans -0.5 to 0.5.
    Rect box{offset.x - size.x / 2, offset.y - size.y / 2, size.x, size.y};
    return box.Contains(local);
}

void OverlapPointAll(Engine& engine, Vec2 world, std::vector<BoxCollider2D*>& out) {
    out.clear();
    ForEachInHierarchyOrder(engine, [&](GameObject& g) {
        for (auto* c : g.GetComponents<BoxCollider2D>())
            if (c->enabled() && c->OverlapPoint(world)) out.push_back(c);
    });
    std::reverse(out.begin(), out.end());
}

void WorldRaycast(Engine& engine, Vec2 screen, std::vector<BoxCollider2D*>& out) {
    // Cleared before the camera check so that no stale hits remain.
    out.clear();
    Camera* cam = Camera::main(engine);
    if (!cam) return;
    Vec3 w = cam->ScreenToWorldPoint(screen);
    OverlapPointAll(engine, {w.x, w.y}, out);
}

}  // namespace grooble

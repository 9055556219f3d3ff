// An axis-aligned box in the object's local space (offset and size in local units), scaled
// and rotated with the object. Makes a world object hittable by the world raycast while the
// collider is enabled. Owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace grooble {

class Engine;

class BoxCollider2D : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset;

    bool OverlapPoint(Vec2 world) const;
};

// Every enabled collider on an active object containing the world point, front-most
// (last in hierarchy order) first.
void OverlapPointAll(Engine& engine, Vec2 world, std::vector<BoxCollider2D*>& out);
// The same for a screen point (pixels, y up) through the main camera; empty without a camera.
void WorldRaycast(Engine& engine, Vec2 screen, std::vector<BoxCollider2D*>& out);

}  // namespace grooble

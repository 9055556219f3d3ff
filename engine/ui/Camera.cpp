/*
 * Picks the main camera and converts between world and screen through one matrix, inverted for the
 * way back, so both directions agree.
 */
#include "engine/ui/Camera.h"

#include "engine/core/Engine.h"

namespace grooble {

Camera* Camera::main(Engine& engine) {
    Camera* first = nullptr;
    for (Camera* c : engine.FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        // The first enabled camera marked main wins; otherwise the first enabled one does.
        if (c->isMain) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::PixelsPerUnit() const {
    // The floor prevents division by zero. A height of 1080 and size 5 give 108 pixels per unit.
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return engine().screen().height / (2 * size);
}

Affine2 Camera::WorldToScreenMatrix() const {
    float k = PixelsPerUnit();
    Vec3 p = transform().position();
    Screen& s = engine().screen();
    // The translation puts the camera's position at the screen's centre.
    return {k, 0, 0, k, s.width * 0.5f - p.x * k, s.height * 0.5f - p.y * k};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const { return WorldToScreenMatrix().Apply({world.x, world.y}); }

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    Vec2 w = WorldToScreenMatrix().Inverse().Apply(screen);
    return {w.x, w.y, transform().position().z};
}

}  // namespace grooble

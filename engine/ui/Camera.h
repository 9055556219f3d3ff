// The orthographic world camera: its object's position is the centre of the view and
// orthographicSize is half the view's height in world units. World objects and world-space
// canvases are drawn through the main camera (the first live one, or the one marked main),
// below every overlay canvas. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace grooble {

class Camera : public Component {
public:
    float orthographicSize = 5;  // world units, half the view height
    bool isMain = true;
    Color backgroundColor = Color::Black();

    // The camera world objects are drawn and hit through, or null.
    static Camera* main(Engine& engine);

    // World -> screen pixels (origin bottom-left, y up) and back, for the engine's screen.
    Affine2 WorldToScreenMatrix() const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    // Screen pixels per world unit.
    float PixelsPerUnit() const;
};

}  // namespace grooble

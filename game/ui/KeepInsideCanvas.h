// Keeps its object, with every rect below it, inside the root canvas less `margin`, by moving
// it from where it was placed: a panel over the stage's outer slots would otherwise hang off
// the screen's edge (the visible canvas is wider or narrower than 1920 with the screen's
// aspect). Applied when enabled and again when the screen changes size; a subtree wider or
// taller than the canvas keeps its left or bottom edge in. Owned by its GameObject; main
// thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class KeepInsideCanvas : public grooble::Component {
public:
    float margin = 16;  // UI units of the root canvas

    // Moves the object back to where it was placed, then as little as it takes to be inside.
    void Apply();

protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
    void LateUpdate() override;

private:
    grooble::Vec2 placed_;
    int screenWidth_ = 0, screenHeight_ = 0;  // pixels, at the last Apply
};

// Scales a root canvas with the screen: the reference resolution (1920 x 1080) maps to the
// screen by blending the width and height ratios in log space by matchWidthOrHeight
// (0 = match the width, 1 = match the height). Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace grooble {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920, 1080};  // UI units
    float matchWidthOrHeight = 0;          // 0..1
    float scaleFactor = 1;                 // ConstantPixelSize only

    // Screen pixels per UI unit for a screen of this size.
    float ScaleFor(int screenWidth, int screenHeight) const;
};

}  // namespace grooble

#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace grooble {

float CanvasScaler::ScaleFor(int screenWidth, int screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Log space keeps the blend symmetric: halving one axis and doubling the other cancel out.
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    float lw = std::log2(screenWidth / referenceResolution.x);
    float lh = std::log2(screenHeight / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

}  // namespace grooble

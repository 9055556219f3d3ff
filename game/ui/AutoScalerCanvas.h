// Fits the portrait layout (1080 x 1920) to the screen when created: screens less tall than
// 9:16 scale the canvas with the height, others with the width. Sits on the canvas scaler's
// object. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"

class AutoScalerCanvas : public grooble::Component {
public:
    // The match weight for a screen of w x h pixels: 1 (height) or 0 (width).
    static float MatchFor(int width, int height);

protected:
    void Awake() override;
};

// Shrinks a UI object (and what stands in it) when its share of the parent's width is less
// than it needs: scale = min(1, parent width × share / needWidth). The Mix Beats slots use it,
// so four monsters on a 4:3 screen stand smaller instead of overlapping. Checked every frame,
// applied when the width changes (the window may be resized). Owned by its GameObject; main
// thread only.
#pragma once
#include "engine/core/Component.h"

class ShrinkToShare : public grooble::Component {
public:
    float share = 1;        // of the parent's width
    float needWidth = 100;  // UI units the object needs at scale 1

    static float ScaleFor(float parentWidth, float share, float needWidth);
    void Apply();

protected:
    void LateUpdate() override { Apply(); }

private:
    float appliedWidth_ = -1;
};

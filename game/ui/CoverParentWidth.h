// Keeps a centred UI image at least as wide as its parent: on screens wider than the art's
// reference width (21:9) it grows to the parent's width, so a stage floor runs off both edges
// instead of ending in a hard edge; on narrower screens it keeps its own width. Checked every
// frame (the window may be resized). Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"

class CoverParentWidth : public grooble::Component {
public:
    float minWidth = 1920;  // UI units, the art's own width

    void Apply();

protected:
    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

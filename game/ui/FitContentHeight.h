// Sizes a top-anchored panel to what it shows: its height is `chrome` (heading and margins, UI
// units) plus its scaled content's height, never less than `minHeight` and never past its
// parent's bottom less `bottomMargin`, where a scroll view takes over. Checked every frame (the
// content grows as entries arrive, the window may be resized). Owned by its GameObject; main
// thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class FitContentHeight : public grooble::Component {
public:
    grooble::Ref<grooble::GameObject> content;    // a rect under this one, scaled or not
    grooble::Ref<grooble::GameObject> alternate;  // while active, measured instead (an empty state)
    float chrome = 0;
    float minHeight = 0;
    float bottomMargin = 0;

    // The height for a content of `contentHeight` (already scaled) with `room` UI units between
    // the panel's top and its parent's bottom.
    static float HeightFor(float contentHeight, float chrome, float minHeight, float room);
    void Apply();

protected:
    void LateUpdate() override { Apply(); }
};

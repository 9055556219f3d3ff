// Layout groups place their active children inside their own rect, in child order, each at
// its own size (horizontal) or at the cell size (grid). Children get top-left anchors and
// pivots. Applied by the UI passes before the raycast and before drawing.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace grooble {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;  // UI units
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    virtual void SetLayout() = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;  // UI units
    enum class Align { Upper, Middle, Lower } childAlignment = Align::Upper;
    void SetLayout() override;
    // Width the children and spacing need, with padding (UI units).
    float PreferredWidth() const;
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};  // UI units
    Vec2 spacing;             // UI units
    // Columns per row; 0 = as many as fit the width.
    int constraintCount = 0;
    void SetLayout() override;
    int Columns() const;
    // Height the rows need, with padding (UI units).
    float PreferredHeight() const;
};

}  // namespace grooble

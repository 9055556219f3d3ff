/*
 * Lays out a group's active children by walking them in child order and rewriting each one's
 * anchors, size and anchored position. Offsets are worked out from the parent's top-left corner
 * with y growing downward, and one shared helper turns them into anchored positions with y up.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace grooble {
namespace {
template <class Fn>
void ForActiveChildren(GameObject& g, Fn&& fn) {
    for (size_t i = 0; i < g.childCount(); ++i)
        if (GameObject* c = g.GetChild(i); c->activeSelf()) fn(c->rect());
}
void PlaceTopLeft(Transform& t, Vec2 topLeft, Vec2 size) {
    // Anchored to the parent's top-left corner; the pivot keeps its place inside the child.
    Vec2 s = t.size();
    // The size is read before the anchors move, so a child stretched by its old anchors keeps its
    // extent.
    t.anchorMin = t.anchorMax = {0, 1};
    // A negative width means keep the child's own size, as the horizontal group asks.
    t.sizeDelta = size.x >= 0 ? size : s;
    s = t.sizeDelta;
    // Pivot (0.5, 0.5), size 100x40 and topLeft (10, 5) give (60, -25).
    t.anchoredPosition = {topLeft.x + t.pivot.x * s.x, -topLeft.y - (1 - t.pivot.y) * s.y};
}
}  // namespace

float HorizontalLayoutGroup::PreferredWidth() const {
    float w = padding.left + padding.right;
    int n = 0;
    ForActiveChildren(gameObject(), [&](Transform& t) { w += t.size().x, ++n; });
    return w + spacing * std::max(0, n - 1);
}

void HorizontalLayoutGroup::SetLayout() {
    float x = padding.left;
    float inner = transform().size().y - padding.top - padding.bottom;
    ForActiveChildren(gameObject(), [&](Transform& t) {
        Vec2 s = t.size();
        float y = padding.top;
        if (childAlignment == Align::Middle) y += (inner - s.y) / 2;
        if (childAlignment == Align::Lower) y += inner - s.y;
        PlaceTopLeft(t, {x, y}, {-1, -1});
        x += s.x + spacing;
    });
}

int GridLayoutGroup::Columns() const {
    if (constraintCount > 0) return constraintCount;
    float w = transform().size().x - padding.left - padding.right;
    // The last column needs no spacing after it, so one is added to the width: 320 with cells of
    // 100 and spacing 10 gives 330 / 110 = 3. The small term keeps rounding error from losing an
    // exact fit.
    return std::max(1, static_cast<int>(std::floor((w + spacing.x + 1e-3f) / (cellSize.x + spacing.x))));
}

float GridLayoutGroup::PreferredHeight() const {
    int n = 0;
    ForActiveChildren(gameObject(), [&](Transform&) { ++n; });
    // Rounds up: 7 children in 3 columns take 3 rows, and none take 0.
    int rows = (n + Columns() - 1) / Columns();
    return padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::SetLayout() {
    int cols = Columns(), i = 0;
    ForActiveChildren(gameObject(), [&](Transform& t) {
        int r = i / cols, c = i % cols;
        PlaceTopLeft(t, {padding.left + c * (cellSize.x + spacing.x), padding.top + r * (cellSize.y + spacing.y)},
                     cellSize);
        ++i;
    });
}

}  // namespace grooble

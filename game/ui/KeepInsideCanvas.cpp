#include "game/ui/KeepInsideCanvas.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

using namespace grooble;

namespace {
struct Bounds {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
    void Add(Vec2 p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
};

// The active rects of `g` and below, in the space `toSpace` maps world points into.
void Collect(const GameObject& g, const Affine2& toSpace, Bounds& b) {
    if (!g.transform().isRect) return;
    const Affine2 m = toSpace * g.transform().WorldMatrix();
    const Rect r = g.transform().rect();
    for (Vec2 p : {Vec2{r.x, r.y}, Vec2{r.xMax(), r.y}, Vec2{r.x, r.yMax()}, Vec2{r.xMax(), r.yMax()}})
        b.Add(m.Apply(p));
    for (size_t i = 0; i < g.childCount(); ++i)
        if (const GameObject* c = g.GetChild(i); c->activeSelf()) Collect(*c, toSpace, b);
}

// How far [lo, hi] must move to lie inside [min, max]; a span too long keeps `lo` in.
float Shift(float lo, float hi, float min, float max) {
    if (lo < min || hi - lo > max - min) return min - lo;
    if (hi > max) return max - hi;
    return 0;
}
}  // namespace

void KeepInsideCanvas::Awake() { placed_ = gameObject().rect().anchoredPosition; }

void KeepInsideCanvas::LateUpdate() {
    const Screen& s = engine().screen();
    if (s.width != screenWidth_ || s.height != screenHeight_) Apply();
}

void KeepInsideCanvas::Apply() {
    const Screen& s = engine().screen();
    screenWidth_ = s.width;
    screenHeight_ = s.height;
    Transform& t = gameObject().rect();
    t.anchoredPosition = placed_;
    Canvas* canvas = GetComponentInParent<Canvas>();
    GameObject* parent = gameObject().parent();
    if (!canvas || !parent) return;
    Canvas* root = canvas->rootCanvas();
    root->ApplyScreenLayout();  // the screen may have changed since the last layout pass
    const Transform& rootT = root->gameObject().transform();
    const Affine2 toRoot = rootT.WorldMatrix().Inverse();
    Bounds b;
    Collect(gameObject(), toRoot, b);
    const Rect area = rootT.rect();
    const Vec2 move{Shift(b.x0, b.x1, area.x + margin, area.xMax() - margin),
                    Shift(b.y0, b.y1, area.y + margin, area.yMax() - margin)};
    if (move.x == 0 && move.y == 0) return;
    // The move in root-canvas units, in the parent's units (where anchoredPosition lives).
    const Affine2 toParent = parent->transform().WorldMatrix().Inverse() * rootT.WorldMatrix();
    const Vec2 delta = toParent.Apply(move) - toParent.Apply({0, 0});
    t.anchoredPosition = placed_ + delta;
}

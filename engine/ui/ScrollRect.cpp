/*
 * Moves a content object inside a viewport and keeps it within its ends. Both rects are first
 * brought into the viewport's local space, where the normalized positions and the clamp compare
 * them. A drag scrolls the content and records a velocity; after release, each late update spends
 * that velocity through the same clamped scroll until it fades or an end stops it.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace grooble {

// Maps two opposite corners of the content's rect into viewport space; min and abs keep the size
// positive when the mapping mirrors an axis. Returns false without content, leaving both outputs
// unusable.
bool ScrollRect::Bounds(Rect& view, Rect& c) const {
    GameObject* ct = content.Get();
    if (!ct) return false;
    GameObject* vp = viewport ? viewport.Get() : &gameObject();
    view = vp->transform().rect();
    Affine2 m = vp->transform().WorldMatrix().Inverse() * ct->transform().WorldMatrix();
    Rect r = ct->transform().rect();
    Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.xMax(), r.yMax()});
    c = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    return true;
}

float ScrollRect::verticalNormalizedPosition() const {
    Rect v, c;
    if (!Bounds(v, c) || c.height <= v.height) return 1;
    // With a view from 0 to 100 and content 300 high, a content bottom at -200 gives 200 / 200 =
    // 1, and a bottom at 0 gives 0.
    return std::clamp((v.y - c.y) / (c.height - v.height), 0.f, 1.f);
}

void ScrollRect::SetVerticalNormalizedPosition(float n) {
    Rect v, c;
    if (!Bounds(v, c)) return;
    float target = v.y - std::clamp(n, 0.f, 1.f) * std::max(0.f, c.height - v.height);
    content->rect().anchoredPosition.y += target - c.y;
}

float ScrollRect::horizontalNormalizedPosition() const {
    Rect v, c;
    if (!Bounds(v, c) || c.width <= v.width) return 0;
    return std::clamp((v.x - c.x) / (c.width - v.width), 0.f, 1.f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float n) {
    Rect v, c;
    if (!Bounds(v, c)) return;
    float target = v.x - std::clamp(n, 0.f, 1.f) * std::max(0.f, c.width - v.width);
    content->rect().anchoredPosition.x += target - c.x;
}

void ScrollRect::Clamp() {
    Rect v, c;
    if (!Bounds(v, c)) return;
    Vec2& p = content->rect().anchoredPosition;
    // Content smaller than the view rests at the top (vertical) / left (horizontal).
    if (vertical) {
        float lo = v.yMax() - c.height, hi = v.y;  // allowed range of the content's bottom
        // Content 60 high in a view from 0 to 100 has lo = 40 and hi = 0, so the bounds are put in
        // order first: std::clamp needs low <= high.
        float bottom = std::clamp(c.y, std::min(lo, hi), std::max(lo, hi));
        if (c.height <= v.height) bottom = v.yMax() - c.height;
        p.y += bottom - c.y;
    }
    if (horizontal) {
        float lo = v.xMax() - c.width, hi = v.x;
        float left = std::clamp(c.x, std::min(lo, hi), std::max(lo, hi));
        if (c.width <= v.width) left = v.x;
        p.x += left - c.x;
    }
}

void ScrollRect::ScrollBy(Vec2 d) {
    if (!content) return;
    Vec2& p = content->rect().anchoredPosition;
    if (horizontal) p.x += d.x;
    if (vertical) p.y += d.y;
    Clamp();
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
    dragging_ = true;
    velocity = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
    auto* canvas = GetComponentInParent<Canvas>();
    float k = canvas ? canvas->scaleFactor() : 1.f;
    // A delta of 30 at a canvas scale of 1.5 moves the content 20 UI units.
    Vec2 d = e.delta / k;
    ScrollBy(d);
    float dt = engine().time().unscaledDeltaTime;
    if (dt > 0) {
        // Smooth the release speed over the last few moves.
        Vec2 v = d / dt;
        velocity = velocity * 0.5f + v * 0.5f;
    }
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
    if (!inertia) velocity = {};
}

void ScrollRect::LateUpdate() {
    float dt = engine().time().unscaledDeltaTime;
    if (dragging_ || !inertia || dt <= 0) return;
    if (velocity.Length() < 1) {
        velocity = {};
        return;
    }
    Vec2 before = content ? content->transform().anchoredPosition : Vec2{};
    ScrollBy(velocity * dt);
    // Raising the rate to dt makes the decay independent of the frame rate: two steps of 0.5 s
    // keep as much as one of 1 s.
    velocity = velocity * std::pow(decelerationRate, dt);
    // Hitting an end stops the motion on that axis.
    Vec2 after = content ? content->transform().anchoredPosition : Vec2{};
    if (std::abs(after.y - before.y) < 1e-4f) velocity.y = 0;
    // An axis that is switched off does not move either, so speed a drag left on it is dropped
    // here.
    if (std::abs(after.x - before.x) < 1e-4f) velocity.x = 0;
}

}  // namespace grooble

#include "engine/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "engine/ui/Button.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiRenderer.h"

namespace grooble {

namespace {

Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

Rect Union(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.xMax(), b.xMax()) - x0, std::max(a.yMax(), b.yMax()) - y0};
}

// Gap between the intervals [a0, a1] and [b0, b1]; 0 when they overlap.
float IntervalGap(float a0, float a1, float b0, float b1) { return std::max(0.f, std::max(b0 - a1, a0 - b1)); }

// The click handler a tap on this graphic reaches, or null when none would take it.
GameObject* ClickTargetOf(Graphic& g) {
    if (!g.raycastTarget || g.IsDestroyed() || !g.isActiveAndEnabled()) return nullptr;
    GameObject* h = ExecuteEvents::GetEventHandler<IPointerClickHandler>(&g.gameObject());
    if (!h) return nullptr;
    if (auto* b = h->GetComponent<Button>(); b && !b->interactable) return nullptr;
    return h;
}

// Screen-pixel bounds of a scene item, cut to its clip rect.
bool ItemScreenRect(const UiItem& it, const ViewMapping& view, Rect& out) {
    const Rect local = it.graphic->gameObject().transform().rect();
    const Vec2 p[4] = {it.toScreen.Apply({local.x, local.y}), it.toScreen.Apply({local.xMax(), local.y}),
                       it.toScreen.Apply({local.x, local.yMax()}), it.toScreen.Apply({local.xMax(), local.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p)
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    // The clip is in frame pixels (y down); map its corners back to the screen.
    const Affine2 toScreen = view.screenToFrame.Inverse();
    const float big = float(1 << 29);
    const Vec2 c0 = toScreen.Apply({std::min(float(it.clip.x0), big), std::min(float(it.clip.y0), big)});
    const Vec2 c1 = toScreen.Apply({std::min(float(it.clip.x1), big), std::min(float(it.clip.y1), big)});
    x0 = std::max(x0, std::min(c0.x, c1.x));
    x1 = std::min(x1, std::max(c0.x, c1.x));
    y0 = std::max(y0, std::min(c0.y, c1.y));
    y1 = std::min(y1, std::max(c0.y, c1.y));
    if (x1 <= x0 || y1 <= y0) return false;
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Every click target of the walk with the union of its graphics' screen rects, in drawing order.
std::vector<FocusTarget> CollectTargets(const UiScene& scene) {
    std::vector<FocusTarget> out;
    std::map<GameObject*, size_t> index;
    for (const UiItem& it : scene.items()) {
        GameObject* h = ClickTargetOf(*it.graphic);
        Rect r;
        if (!h || !ItemScreenRect(it, scene.view(), r)) continue;
        auto [pos, fresh] = index.emplace(h, out.size());
        if (fresh) out.push_back({Ref<GameObject>(h), r});
        else out[pos->second].screen = Union(out[pos->second].screen, r);
    }
    return out;
}

// The start of a first arrow press: the middle of the screen edge the arrow points away from,
// so Down enters at the top, Up at the bottom, Right at the left, Left at the right.
Rect EntryRect(FocusDirection d, const Screen& s) {
    const float w = float(s.width), h = float(s.height);
    switch (d) {
        case FocusDirection::Down: return {w / 2, h, 0, 0};
        case FocusDirection::Up: return {w / 2, 0, 0, 0};
        case FocusDirection::Right: return {0, h / 2, 0, 0};
        case FocusDirection::Left: return {w, h / 2, 0, 0};
    }
    return {};
}

// A rounded band around `r` (frame pixels) from `inner` to `outer` pixels outside the rounded
// outline of radius `radius`.
void AddRoundedBand(DrawList& list, const ClipRect& clip, Rect r, float radius, float inner, float outer, Color color) {
    constexpr int kArcSteps = 8;  // segments per quarter circle
    radius = std::min(radius, std::min(r.width, r.height) / 2);
    const Vec2 corners[4] = {{r.xMax() - radius, r.y + radius},
                             {r.xMax() - radius, r.yMax() - radius},
                             {r.x + radius, r.yMax() - radius},
                             {r.x + radius, r.y + radius}};
    const float start[4] = {-90, 0, 90, 180};  // degrees, frame y down: top-right corner first
    const Rgba8 c = PackPremultiplied(color);
    std::vector<DrawVertex> v;
    v.reserve(4 * (kArcSteps + 1) * 2);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= kArcSteps; ++i) {
            const float a = (start[k] + 90.f * float(i) / kArcSteps) * 3.14159265f / 180.f;
            const Vec2 dir{std::cos(a), std::sin(a)};
            v.push_back({corners[k] + dir * (radius + inner), {0, 0}, c});
            v.push_back({corners[k] + dir * (radius + outer), {0, 0}, c});
        }
    const uint32_t n = uint32_t(v.size() / 2);
    std::vector<uint32_t> idx;
    idx.reserve(size_t(n) * 6);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t j = (i + 1) % n;
        idx.insert(idx.end(), {2 * i, 2 * i + 1, 2 * j + 1, 2 * i, 2 * j + 1, 2 * j});
    }
    list.AddTriangles(kWhiteTexture, clip, v.data(), uint32_t(v.size()), idx.data(), uint32_t(idx.size()));
}

}  // namespace

int NextInDirection(const Rect& from, const std::vector<Rect>& candidates, FocusDirection d, int skip) {
    const Vec2 f = Centre(from);
    const bool horizontal = d == FocusDirection::Left || d == FocusDirection::Right;
    const float sign = d == FocusDirection::Right || d == FocusDirection::Up ? 1.f : -1.f;
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (int(i) == skip) continue;
        const Rect& c = candidates[i];
        const Vec2 p = Centre(c);
        const float ahead = sign * (horizontal ? p.x - f.x : p.y - f.y);
        if (ahead <= 0.5f) continue;  // pixels; at or behind the start
        // Distance ahead between the facing edges (0 when they overlap), and the sideways gap
        // between the two rects (0 when they share a row or column) and between their centres.
        const float edgeGap = horizontal ? IntervalGap(from.x, from.xMax(), c.x, c.xMax())
                                         : IntervalGap(from.y, from.yMax(), c.y, c.yMax());
        const float sideGap = horizontal ? IntervalGap(from.y, from.yMax(), c.y, c.yMax())
                                         : IntervalGap(from.x, from.xMax(), c.x, c.xMax());
        const float sideCentre = std::fabs(horizontal ? p.y - f.y : p.x - f.x);
        const float score = edgeGap + 0.25f * ahead + 3.f * sideGap + 0.5f * sideCentre;
        if (score < bestScore) bestScore = score, best = int(i);
    }
    return best;
}

KeyboardFocus::KeyboardFocus(Engine& engine) : engine_(engine) {}

KeyboardFocus& KeyboardFocus::Install(Engine& engine) {
    if (auto* s = engine.GetSubsystem<KeyboardFocus>()) return *s;
    auto& s = engine.AddSubsystem(std::make_unique<KeyboardFocus>(engine));
    engine.AddPhaseHook(FramePhase::Input, "KeyboardFocus", [&s] { s.Process(); });
    // A finger or the mouse takes over: the ring goes until the next arrow key.
    KeyboardFocus* self = &s;
    EventSystem::Of(engine).onPress.AddListener([self](const PointerEventData&) {
        if (!self->tapping_) self->visible_ = false;
    });
    UiRenderer::Of(engine).AddOverlay([self](DrawList& list, const UiScene& scene) { self->DrawRing(list, scene); });
    return s;
}

uint64_t KeyboardFocus::AddKeyHandler(KeyHandler handler) {
    handlers_.emplace_back(++nextHandler_, std::move(handler));
    return nextHandler_;
}

void KeyboardFocus::RemoveKeyHandler(uint64_t id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void KeyboardFocus::Process() {
    // Whether the focused element is still there and reachable takes a scene walk and a
    // raycast per target (0.1 to 0.2 ms on a full stage, bench/ui): before keys, and a few
    // times a second while the ring shows, so a popup opening over it takes the ring soon.
    constexpr uint64_t kRevalidateFrames = 8;
    std::vector<KeyEvent> keys = engine_.TakeKeyEvents();
    bool moved = false;
    if (visible_ && (!keys.empty() || engine_.time().frameCount % kRevalidateFrames == 0)) moved = Revalidate();
    for (const KeyEvent& e : keys) {
        // The focus just went elsewhere (a popup came over it): the player has not seen where,
        // so the first Enter only shows it.
        if (moved && (e.key == "Enter" || e.key == " ")) {
            moved = false;
            continue;
        }
        moved = false;
        Handle(e);
    }
}

void KeyboardFocus::Handle(const KeyEvent& e) {
    const auto handlers = handlers_;  // a handler may add or remove handlers
    for (const auto& [id, handler] : handlers)
        if (handler(e)) return;
    if (e.key == "ArrowLeft") Move(FocusDirection::Left);
    else if (e.key == "ArrowRight") Move(FocusDirection::Right);
    else if (e.key == "ArrowUp") Move(FocusDirection::Up);
    else if (e.key == "ArrowDown") Move(FocusDirection::Down);
    else if ((e.key == "Enter" || e.key == " ") && !e.repeat) {
        // A hidden focus may be stale (the player went on with the mouse): show it first.
        if (!visible()) {
            Revalidate();
            if (focused_.Get()) visible_ = true;
            return;
        }
        if (GameObject* g = focused_.Get()) Activate(*g);
    }
}

std::vector<FocusTarget> KeyboardFocus::Targets() {
    scene_.Build(engine_, engine_.screen().width, engine_.screen().height);
    std::vector<FocusTarget> all = CollectTargets(scene_);
    std::vector<FocusTarget> out;
    for (FocusTarget& t : all) {
        // Reachable: a tap at its centre lands on it, not on something in front.
        scene_.Raycast(engine_, Centre(t.screen), hits_);
        GameObject* front = hits_.empty() ? nullptr : hits_.front().gameObject.Get();
        if (front && ExecuteEvents::GetEventHandler<IPointerClickHandler>(front) == t.object.Get()) out.push_back(t);
    }
    return out;
}

bool KeyboardFocus::Revalidate() {
    GameObject* g = focused_.Get();
    const std::vector<FocusTarget> targets = Targets();
    for (const FocusTarget& t : targets)
        if (t.object.Get() == g) {
            lastRect_ = t.screen;
            return false;
        }
    // Gone, hidden or covered: the nearest target to where it was takes the focus.
    focused_.Reset();
    if (!hasLastRect_ || targets.empty()) return g != nullptr;
    const Vec2 at = Centre(lastRect_);
    float best = std::numeric_limits<float>::max();
    for (const FocusTarget& t : targets)
        if (float d = (Centre(t.screen) - at).Length(); d < best) best = d, focused_ = t.object;
    return true;
}

bool KeyboardFocus::Move(FocusDirection d) {
    const bool wasShown = visible();
    visible_ = true;
    const std::vector<FocusTarget> targets = Targets();
    if (targets.empty()) return false;
    std::vector<Rect> rects;
    int current = -1;
    for (const FocusTarget& t : targets) {
        if (t.object.Get() == focused_.Get()) current = int(rects.size());
        rects.push_back(t.screen);
    }
    // The first press after the mouse shows where the focus is before moving it.
    if (current >= 0 && !wasShown) return true;
    const Rect from = current >= 0 ? rects[size_t(current)] : hasLastRect_ ? lastRect_ : EntryRect(d, engine_.screen());
    int next = NextInDirection(from, rects, d, current);
    if (next < 0 && current < 0) next = NextInDirection(EntryRect(d, engine_.screen()), rects, d);
    if (next < 0 && current >= 0 && ScrollToward(d, rects[size_t(current)])) return Move(d);
    if (next < 0) return false;
    focused_ = targets[size_t(next)].object;
    lastRect_ = rects[size_t(next)];
    hasLastRect_ = true;
    RevealInScroll(*focused_.Get());
    return true;
}

void KeyboardFocus::RevealInScroll(GameObject& g) {
    ScrollRect* scroll = g.GetComponentInParent<ScrollRect>();
    if (!scroll || !scroll->content) return;
    GameObject* vp = scroll->viewport ? scroll->viewport.Get() : &scroll->gameObject();
    // The element's rect in the viewport's units, against the viewport's rect.
    const Affine2 m = vp->transform().WorldMatrix().Inverse() * g.transform().WorldMatrix();
    const Rect r = g.transform().rect();
    const Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.xMax(), r.yMax()});
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const Rect v = vp->transform().rect();
    Vec2 delta;
    if (y1 > v.yMax()) delta.y = v.yMax() - y1;
    else if (y0 < v.y) delta.y = v.y - y0;
    if (x1 > v.xMax()) delta.x = v.xMax() - x1;
    else if (x0 < v.x) delta.x = v.x - x0;
    if (delta.x == 0 && delta.y == 0) return;
    scroll->StopMovement();
    scroll->ScrollBy(delta);
}

bool KeyboardFocus::ScrollToward(FocusDirection d, const Rect& focusedRect) {
    GameObject* g = focused_.Get();
    ScrollRect* scroll = g ? g->GetComponentInParent<ScrollRect>() : nullptr;
    if (!scroll || !scroll->content) return false;
    const bool vertical = d == FocusDirection::Up || d == FocusDirection::Down;
    if (vertical ? !scroll->vertical : !scroll->horizontal) return false;
    // One focused element further, in the content's own units (screen pixels over the
    // viewport's scale on that axis).
    GameObject* vp = scroll->viewport ? scroll->viewport.Get() : &scroll->gameObject();
    const Affine2 m = vp->transform().WorldMatrix();
    const float scale = vertical ? std::sqrt(m.c * m.c + m.d * m.d) : std::sqrt(m.a * m.a + m.b * m.b);
    if (scale <= 0) return false;
    const float step = (vertical ? focusedRect.height : focusedRect.width) / scale;
    // Content moves against the arrow: up to show what is below, left to show what is right.
    const Vec2 delta = d == FocusDirection::Down    ? Vec2{0, step}
                       : d == FocusDirection::Up    ? Vec2{0, -step}
                       : d == FocusDirection::Right ? Vec2{-step, 0}
                                                    : Vec2{step, 0};
    const Vec2 before = scroll->content->rect().anchoredPosition;
    scroll->StopMovement();
    scroll->ScrollBy(delta);
    const Vec2 after = scroll->content->rect().anchoredPosition;
    return std::fabs(after.x - before.x) > 0.5f || std::fabs(after.y - before.y) > 0.5f;  // units
}

void KeyboardFocus::SetFocus(GameObject* target, bool show) {
    focused_ = target;
    if (!target) {
        hasLastRect_ = false;  // the next arrow enters the screen afresh
        return;
    }
    visible_ = visible_ || show;
    for (const FocusTarget& t : Targets())
        if (t.object.Get() == target) {
            lastRect_ = t.screen;
            hasLastRect_ = true;
        }
}

bool KeyboardFocus::Activate(GameObject& target) {
    for (const FocusTarget& t : Targets())
        if (t.object.Get() == &target) return Tap(t);
    return false;
}

bool KeyboardFocus::Tap(const FocusTarget& t) {
    EventSystem& events = EventSystem::Of(engine_);
    if (!events.enabled || events.IsPointerPressed()) return false;  // a finger is down: it wins
    const Vec2 at = Centre(t.screen);
    tapping_ = true;
    events.Handle({PointerPhase::Down, at, 0});
    events.Handle({PointerPhase::Up, at, 0});
    tapping_ = false;
    return true;
}

void KeyboardFocus::DrawRing(DrawList& list, const UiScene& scene) {
    GameObject* g = focused_.Get();
    if (!visible_ || !g || !g->activeInHierarchy()) return;
    bool found = false;
    Rect screen;
    for (const FocusTarget& t : CollectTargets(scene))
        if (t.object.Get() == g) screen = t.screen, found = true;
    if (!found) return;
    const ViewMapping& view = scene.view();
    const Vec2 a = view.ScreenToFrame({screen.x, screen.yMax()});
    const Vec2 b = view.ScreenToFrame({screen.xMax(), screen.y});
    const Rect frame{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    // Sizes in frame pixels at 720 lines, scaled with the frame. Two tones so that one always
    // stands out, whatever is under it (the yellow level cards, the dark menu, white panels):
    // a deep violet band hugging the element, a white band outside it, a soft shadow beyond.
    const float s = std::max(0.5f, float(view.frameHeight) / 720.f);
    const float radius = 12 * s;
    const ClipRect clip{0, 0, view.frameWidth, view.frameHeight};
    AddRoundedBand(list, clip, frame, radius, 12 * s, 14 * s, Color{0, 0, 0, 0.35f});
    AddRoundedBand(list, clip, frame, radius, 8 * s, 12 * s, Color{1, 1, 1, 1});
    AddRoundedBand(list, clip, frame, radius, 2 * s, 8 * s, Color::Rgb8(48, 24, 96));
}

}  // namespace grooble

/*
 * Flattens the object hierarchy into a back-to-front list of graphics, each with its matrix and
 * clip, and answers pointer queries from that same list. A build runs the layout first, then walks
 * the active objects into layers, sorts the layers and joins their items. The walk passes its
 * state down by value, so a canvas or mask affects its own subtree and not its siblings. A raycast
 * reads the list backwards and uses the view of the last build, so a build must come first.
 */
#include "engine/ui/UiScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"

namespace grooble {
namespace {
void Visit(GameObject& g, const std::function<void(GameObject&)>& fn) {
    // An inactive object ends the descent, so nothing below it is visited.
    if (!g.activeInHierarchy()) return;
    fn(g);
    for (size_t i = 0; i < g.childCount(); ++i) Visit(*g.GetChild(i), fn);
}
}  // namespace

void ForEachInHierarchyOrder(Engine& engine, const std::function<void(GameObject&)>& fn) {
    for (GameObject* root : engine.RootObjects()) Visit(*root, fn);
}

void RefreshLayout(Engine& engine) {
    // Canvases are laid out before any layout group runs, so that groups inside them start from
    // current rects.
    for (Canvas* c : engine.FindObjectsOfType<Canvas>())
        if (c->enabled()) c->ApplyScreenLayout();
    ForEachInHierarchyOrder(engine, [](GameObject& g) {
        for (auto* l : g.GetComponents<LayoutGroup>())
            if (l->enabled()) l->SetLayout();
    });
}

ClipRect ClipOf(const Affine2& m, Rect r, const ClipRect& clip) {
    // All four corners are mapped because a rotation can make any of them the extreme one, and the
    // y flip swaps top and bottom.
    Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.xMax(), r.y}), m.Apply({r.x, r.yMax()}),
                 m.Apply({r.xMax(), r.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p)
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    ClipRect c;
    c.x0 = std::max(clip.x0, static_cast<int>(std::lround(x0)));
    c.y0 = std::max(clip.y0, static_cast<int>(std::lround(y0)));
    c.x1 = std::min(clip.x1, static_cast<int>(std::lround(x1)));
    c.y1 = std::min(clip.y1, static_cast<int>(std::lround(y1)));
    // Keeps a rect outside the clip empty, not inverted: x from 120 to 150 in a clip ending at 100
    // gives x0 = 120 and x1 = 100, so x1 becomes 120.
    if (c.x1 < c.x0) c.x1 = c.x0;
    if (c.y1 < c.y0) c.y1 = c.y0;
    return c;
}

size_t UiScene::NewLayer(bool world, int sortingOrder) {
    // Layers from earlier builds are reused, which keeps their item storage. Growing the vector
    // can move the layers, so callers hold an index and not a reference.
    if (layerCount_ == layers_.size()) layers_.emplace_back();
    Layer& l = layers_[layerCount_];
    l.world = world;
    l.sortingOrder = sortingOrder;
    l.seq = layerCount_;
    l.items.clear();
    return layerCount_++;
}

void UiScene::Build(Engine& engine, int frameWidth, int frameHeight) {
    RefreshLayout(engine);
    Screen& s = engine.screen();
    view_.screenWidth = std::max(1, s.width);
    view_.screenHeight = std::max(1, s.height);
    view_.frameWidth = frameWidth;
    view_.frameHeight = frameHeight;
    float kx = float(frameWidth) / view_.screenWidth, ky = float(frameHeight) / view_.screenHeight;
    // Scales and flips y. With a 1920 x 1080 screen and a 1280 x 720 frame, the screen's top
    // centre (960, 1080) becomes (640, 0) and its origin becomes (0, 720).
    view_.screenToFrame = {kx, 0, 0, -ky, 0, float(frameHeight)};
    Camera* cam = Camera::main(engine);
    view_.hasCamera = cam != nullptr;
    view_.worldToScreen = cam ? cam->WorldToScreenMatrix() : Affine2{};

    layerCount_ = 0;
    ClipRect full{0, 0, frameWidth, frameHeight};
    for (GameObject* root : engine.RootObjects())
        if (root->activeInHierarchy()) Walk(*root, {SIZE_MAX, full, false, true, nullptr});

    order_.clear();
    for (size_t i = 0; i < layerCount_; ++i) order_.push_back(i);
    // Layers are created in hierarchy order, and the stable sort keeps that order between equal
    // ones.
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        const Layer &la = layers_[a], &lb = layers_[b];
        if (la.world != lb.world) return la.world;
        return la.sortingOrder < lb.sortingOrder;
    });
    items_.clear();
    for (size_t i : order_) items_.insert(items_.end(), layers_[i].items.begin(), layers_[i].items.end());
}

void UiScene::Walk(GameObject& g, WalkState st) {
    auto* canvas = g.GetComponent<Canvas>();
    // A disabled canvas neither draws nor catches the pointer, nor does anything below it.
    if (canvas && !canvas->enabled()) return;
    if (canvas) {
        // The outermost canvas decides between world and overlay for its whole subtree. A nested
        // one keeps that choice and gets its own layer only when it overrides sorting.
        if (!st.inCanvas) {
            st.world = canvas->renderMode == RenderMode::WorldSpace;
            st.layer = NewLayer(st.world, canvas->sortingOrder);
            st.canvas = canvas;
            st.inCanvas = true;
        } else if (canvas->overrideSorting) {
            st.layer = NewLayer(st.world, canvas->sortingOrder);
            st.canvas = canvas;
            if (canvas->escapeParentMasks) st.clip = ClipRect{0, 0, view_.frameWidth, view_.frameHeight};
        }
    }
    bool drawable = !st.world || view_.hasCamera;
    Affine2 toScreen;
    bool haveMatrix = false;
    // Computed at most once per object, and only if a mask or graphic needs it.
    auto matrix = [&]() -> const Affine2& {
        if (!haveMatrix) {
            toScreen = g.transform().WorldMatrix();
            if (st.world) toScreen = view_.worldToScreen * toScreen;
            haveMatrix = true;
        }
        return toScreen;
    };
    if (drawable) {
        // Narrowed before the graphics are collected, so the mask also clips graphics on its own
        // object.
        if (auto* mask = g.GetComponent<RectMask2D>(); mask && mask->enabled())
            st.clip = ClipOf(view_.screenToFrame * matrix(), g.transform().rect(), st.clip);
        for (auto& c : g.components()) {
            auto* gr = dynamic_cast<Graphic*>(c.get());
            if (!gr || gr->IsDestroyed() || !gr->enabled()) continue;
            UiItem item{gr, matrix(), st.clip, st.canvas, 0, st.world};
            if (st.inCanvas) {
                item.sortingOrder = st.canvas->sortingOrder;
                layers_[st.layer].items.push_back(item);
            } else {
                // A world graphic outside canvases: a layer of its own, sorted by its order.
                item.sortingOrder = gr->sortingOrder;
                layers_[NewLayer(true, gr->sortingOrder)].items.push_back(item);
            }
        }
    }
    // Children are walked even when this object can't be drawn: without a camera, an overlay
    // canvas below a world object still appears.
    for (size_t i = 0; i < g.childCount(); ++i) {
        GameObject* ch = g.GetChild(i);
        if (ch->activeInHierarchy()) Walk(*ch, st);
    }
}

void UiScene::Raycast(Engine& engine, Vec2 screen, std::vector<RaycastResult>& out) const {
    out.clear();
    Vec2 f = view_.ScreenToFrame(screen);
    for (size_t i = items_.size(); i-- > 0;) {
        const UiItem& it = items_[i];
        Graphic* g = it.graphic;
        // Checked again here because objects may have changed since the build.
        if (!g->raycastTarget || g->IsDestroyed() || !g->isActiveAndEnabled()) continue;
        // The right and bottom edges are exclusive, so an empty clip is never hit.
        if (f.x < it.clip.x0 || f.x >= it.clip.x1 || f.y < it.clip.y0 || f.y >= it.clip.y1) continue;
        // Clips are in frame pixels, but the hit test needs the graphic's local units, hence the
        // inverse from screen pixels.
        if (!g->HitTest(it.toScreen.Inverse().Apply(screen))) continue;
        RaycastResult r;
        r.gameObject = &g->gameObject();
        r.graphic = g;
        r.sortingOrder = it.sortingOrder;
        r.index = static_cast<int>(out.size());
        r.screenPosition = screen;
        out.push_back(r);
    }
    std::vector<BoxCollider2D*> colliders;
    WorldRaycast(engine, screen, colliders);
    for (BoxCollider2D* c : colliders) {
        RaycastResult r;
        r.gameObject = &c->gameObject();
        r.collider = c;
        // Continues the numbering after the graphics, so colliders rank behind every graphic hit.
        r.index = static_cast<int>(out.size());
        r.screenPosition = screen;
        out.push_back(r);
    }
}

}  // namespace grooble

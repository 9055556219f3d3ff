// The one walk over the scene that drawing and the UI raycast share: every active graphic in
// drawing order (back to front) with the matrix from its local UI units to screen pixels and
// its clip rect. Order: world-space layers (world graphics by their sortingOrder, world-space
// canvases by theirs), then overlay canvases by sortingOrder; ties keep hierarchy order, and
// inside a layer graphics draw in hierarchy order. Rebuilt by the event system and the
// renderer when they run. Main thread only.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"

namespace grooble {

class Canvas;
class BoxCollider2D;

// Screen pixels (y up, origin bottom-left) and frame pixels (y down, origin top-left).
struct ViewMapping {
    int screenWidth = 1920, screenHeight = 1080;
    int frameWidth = 1280, frameHeight = 720;
    Affine2 screenToFrame;
    Affine2 worldToScreen;  // through the main camera
    bool hasCamera = false;
    Vec2 ScreenToFrame(Vec2 p) const { return screenToFrame.Apply(p); }
};

struct UiItem {
    Graphic* graphic = nullptr;
    Affine2 toScreen;                // the graphic's local UI units -> screen pixels
    ClipRect clip;                   // frame pixels
    const Canvas* canvas = nullptr;  // the sorting canvas; null for world graphics
    int sortingOrder = 0;
    bool world = false;
};

struct RaycastResult {
    Ref<GameObject> gameObject;
    Graphic* graphic = nullptr;         // null for a collider hit
    BoxCollider2D* collider = nullptr;  // null for a graphic hit
    int sortingOrder = 0;
    int index = 0;  // 0 = front-most
    Vec2 screenPosition;
};

class UiScene {
public:
    // Applies the canvas layout and layout groups, then collects every drawable graphic.
    void Build(Engine& engine, int frameWidth, int frameHeight);
    const std::vector<UiItem>& items() const { return items_; }
    const ViewMapping& view() const { return view_; }
    // Every raycast target under the screen point, front-most first, then world colliders.
    void Raycast(Engine& engine, Vec2 screen, std::vector<RaycastResult>& out) const;

private:
    struct Layer {
        bool world = false;
        int sortingOrder = 0;
        size_t seq = 0;
        std::vector<UiItem> items;
    };
    struct WalkState {
        size_t layer;
        ClipRect clip;
        bool inCanvas;
        bool world;
        const Canvas* canvas;
    };
    void Walk(GameObject& g, WalkState state);
    size_t NewLayer(bool world, int sortingOrder);

    ViewMapping view_;
    std::vector<Layer> layers_;
    size_t layerCount_ = 0;
    std::vector<size_t> order_;
    std::vector<UiItem> items_;
};

// Active objects of every loaded scene, roots in order, depth first, parents before children.
void ForEachInHierarchyOrder(Engine& engine, const std::function<void(GameObject&)>& fn);
// Lays root overlay canvases over the screen and runs the layout groups (parents first).
void RefreshLayout(Engine& engine);
// The bounding box of a local rect mapped by `m`, as frame pixels, intersected with `clip`.
ClipRect ClipOf(const Affine2& m, Rect local, const ClipRect& clip);

}  // namespace grooble

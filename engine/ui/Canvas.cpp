/*
 * Finds the canvas that governs scaling or sorting by walking up the parents, and fits a root
 * overlay canvas to the screen. Scale always comes from the root, so nested canvases share its
 * factor.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasScaler.h"

namespace grooble {

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Doesn't stop at the first match: the last canvas found on the way up is the outermost.
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) root = c;
    return root;
}

const Canvas* Canvas::sortingCanvas() const {
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>())
            if (c->overrideSorting || c->isRootCanvas()) return c;
    return this;
}

float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::WorldSpace) return 1;
    auto* scaler = root->GetComponent<CanvasScaler>();
    if (!scaler) return 1;
    Screen& s = engine().screen();
    return scaler->ScaleFor(s.width, s.height);
}

void Canvas::ApplyScreenLayout() {
    if (!isRootCanvas() || renderMode != RenderMode::ScreenSpaceOverlay) return;
    Screen& s = engine().screen();
    float k = scaleFactor();
    Transform& t = gameObject().rect();
    t.anchorMin = t.anchorMax = t.pivot = {0.5f, 0.5f};
    t.anchoredPosition = {s.width * 0.5f, s.height * 0.5f};
    // Size is divided by the scale that localScale multiplies back: 1920 pixels at k = 2 give 960
    // units, still covering 1920 pixels.
    t.sizeDelta = {s.width / k, s.height / k};
    t.localScale = {k, k, 1};
    t.localRotation = 0;
}

void Canvas::Awake() {
    gameObject().rect();
    ApplyScreenLayout();
}

}  // namespace grooble

// A UI canvas: the root of a tree of rect objects drawn together. A root canvas in screen
// overlay mode is laid out to cover the screen (UI units = screen pixels / scale factor, y up,
// origin bottom-left); a world-space canvas is placed like any world object and drawn by the
// camera below every overlay canvas. A nested canvas draws as part of its parent unless it
// overrides sorting, in which case it sorts by its own sortingOrder.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace grooble {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    bool overrideSorting = false;  // nested canvases only; root canvases always sort
    int sortingOrder = 0;
    // While it overrides sorting, the masks (RectMask2D) above it no longer clip it: a dragged
    // item raised out of a scrolled list stays visible all the way to where it is dropped.
    bool escapeParentMasks = false;

    // The outermost canvas at or above this one.
    Canvas* rootCanvas() const;
    bool isRootCanvas() const { return rootCanvas() == this; }
    // The canvas that decides this one's drawing order (itself when root or overriding).
    const Canvas* sortingCanvas() const;
    // Screen pixels per UI unit of the root canvas (its CanvasScaler's, or 1).
    float scaleFactor() const;
    // Lays a root overlay canvas over the screen; the UI passes call this every frame.
    void ApplyScreenLayout();

protected:
    void Awake() override;
};

}  // namespace grooble

// The base of everything the UI draws inside a canvas: images, texts and the skeleton
// displays (SkeletonGraphic). The draw-list builder walks each canvas in hierarchy order and
// calls Draw on every active, enabled Graphic with a DrawContext that maps the graphic's
// local UI units (y up, origin at its pivot) to frame pixels (y down). Raycast targets are
// Graphics too. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace grooble {

class Font;
class TextureStore;
class SpriteRegistry;

// Everything a Graphic needs to append its triangles.
struct DrawContext {
    DrawList* list = nullptr;
    TextureStore* textures = nullptr;
    Font* defaultFont = nullptr;
    Affine2 toFrame;          // the graphic's local UI units -> frame pixels (y down)
    ClipRect clip;            // frame pixels; the canvas' clip (RectMask) or the whole frame
    float alpha = 1;          // product of CanvasGroup alphas above (multiplies the colour)
    float pixelsPerUnit = 1;  // frame pixels per local UI unit (for text sizes)
};

class Graphic : public Component {
public:
    Color color = Color::White();
    // Whether the UI raycast can hit this graphic (events go to it and its ancestors).
    bool raycastTarget = true;
    // World-space graphics outside any canvas sort by this among themselves (canvases by theirs).
    int sortingOrder = 0;

    // Appends triangles in frame pixels. Called once per rendered frame while active.
    virtual void Draw(DrawContext& ctx) = 0;
    // `local` is a point in this object's local UI units; default: inside its rect.
    virtual bool HitTest(Vec2 local) const;

    // Helpers for implementations: a rect in local units as a frame-pixel quad.
    static void AddLocalQuad(DrawContext& ctx, TextureId tex, Rect local, Rect uv, Color color);
    static Rgba8 Tint(const DrawContext& ctx, Color color);
};

}  // namespace grooble

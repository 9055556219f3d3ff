/*
 * Supplies the default rectangular hit test and the shared path that turns a local rect into a
 * tinted quad in the draw list.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"

namespace grooble {

bool Graphic::HitTest(Vec2 local) const { return transform().rect().Contains(local); }

Rgba8 Graphic::Tint(const DrawContext& ctx, Color c) {
    c.a *= ctx.alpha;
    return PackPremultiplied(c);
}

void Graphic::AddLocalQuad(DrawContext& ctx, TextureId tex, Rect r, Rect uv, Color color) {
    if (r.width <= 0 || r.height <= 0) return;
    Rgba8 c = Tint(ctx, color);
    // Fully transparent quads are dropped before they reach the list.
    if ((c >> 24) == 0) return;
    const Affine2& m = ctx.toFrame;
    // Local y points up, so the yMax corners take the uv rect's smaller v, which keeps the image
    // upright.
    DrawVertex q[4] = {
        {m.Apply({r.x, r.yMax()}), {uv.x, uv.y}, c},
        {m.Apply({r.xMax(), r.yMax()}), {uv.xMax(), uv.y}, c},
        {m.Apply({r.xMax(), r.y}), {uv.xMax(), uv.yMax()}, c},
        {m.Apply({r.x, r.y}), {uv.x, uv.yMax()}, c},
    };
    ctx.list->AddQuad(tex, ctx.clip, q);
}

}  // namespace grooble

/*
 * Paints the rect as a stack of flat quads, one per band, each in a single colour interpolated
 * between the two ends.
 */
#include "game/monster_mixer/VerticalGradient.h"

#include "engine/core/GameObject.h"
#include "engine/render/TextureStore.h"

using namespace grooble;

void VerticalGradient::Draw(DrawContext& ctx) {
    if (!ctx.list) return;
    const Rect r = transform().rect();
    if (r.width <= 0 || r.height <= 0) return;
    // A band count below one is drawn as a single band in the middle shade.
    const int n = bands < 1 ? 1 : bands;
    const Affine2& m = ctx.toFrame;
    for (int i = 0; i < n; ++i) {
        // Band i from the top, in the shade of its middle.
        const float t = (float(i) + 0.5f) / float(n);
        const Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                      top.a + (bottom.a - top.a) * t};
        const Rgba8 packed = Tint(ctx, c);
        // Neighbours compute their shared edge from the same expression, so no seam opens: at
        // height 120 with 12 bands, band 0 covers the top 10 units and band 1 starts where it
        // ends.
        const float y1 = r.yMax() - r.height * float(i) / float(n);
        const float y0 = r.yMax() - r.height * float(i + 1) / float(n);
        DrawVertex q[4] = {
            {m.Apply({r.x, y1}), {0, 0}, packed},
            {m.Apply({r.xMax(), y1}), {1, 0}, packed},
            {m.Apply({r.xMax(), y0}), {1, 1}, packed},
            {m.Apply({r.x, y0}), {0, 1}, packed},
        };
        ctx.list->AddQuad(kWhiteTexture, ctx.clip, q);
    }
}

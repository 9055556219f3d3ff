/*
 * Measures and draws a text component. Drawing turns the font size into whole frame pixels from
 * the transform's scale, shrinks it if a minimum size is set and the text is too wide, then lays
 * the text out in the box.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/TextLayout.h"

namespace grooble {

Vec2 Text::PreferredSize(Font* fallback) const {
    Font* f = font ? font : fallback;
    if (!f) return {};
    return MeasureText(*f, text, std::clamp(fontSize, Font::kMinPixelSize, Font::kMaxPixelSize), lineSpacing);
}

void Text::Draw(DrawContext& ctx) {
    Font* f = font ? font : ctx.defaultFont;
    if (!f || text.empty() || !ctx.textures) return;
    const Affine2& m = ctx.toFrame;
    // Root of the area scale, so rotation does not change it; scaling by 2 and 8 gives 4.
    float scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    int px = static_cast<int>(std::lround(fontSize * scale));
    // Text too small for the font is skipped, while oversized text is capped.
    if (px < Font::kMinPixelSize) return;
    px = std::min(px, Font::kMaxPixelSize);
    // Text is laid out axis-aligned in frame pixels: the bounding box of the transformed rect.
    Rect r = transform().rect();
    Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.xMax(), r.y}), m.Apply({r.x, r.yMax()}),
                 m.Apply({r.xMax(), r.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    if (minFontSize > 0 && x1 > x0) {
        const float wide = MeasureText(*f, text, px, lineSpacing).x;
        const int least = std::max(Font::kMinPixelSize, static_cast<int>(std::lround(minFontSize * scale)));
        // With px 40, width 200 and a box of 152, this gives 40 * 150 / 200 = 30. The lower bound
        // wins over fitting, so text may still overflow.
        if (wide > x1 - x0) px = std::max(least, static_cast<int>(std::floor(px * (x1 - x0 - 2) / wide)));
    }
    TextStyle style;
    style.pixelSize = px;
    style.color = color;
    style.color.a *= ctx.alpha;
    // Alignment counts row by row, three to a row: 5 gives horizontal 2, vertical 1.
    int a = static_cast<int>(alignment);
    style.alignH = static_cast<TextAlignH>(a % 3);
    style.alignV = static_cast<TextAlignV>(a / 3);
    style.wrap = wrap;
    style.lineSpacing = lineSpacing;
    DrawText(*ctx.list, *ctx.textures, *f, text, {x0, y0, x1 - x0, y1 - y0}, style, ctx.clip);
}

}  // namespace grooble

/*
 * Turns an image's rect, sprite and fill settings into textured triangles on the draw list. Draw
 * first fits the rect to the sprite's proportions if asked, then passes it to the drawing path for
 * the image type. Without a sprite, each path falls back to the white texture tinted by the
 * colour. Positions stay in local units with y up while texture coordinates run y down, so every
 * path that samples part of a sprite has to flip the vertical fraction.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"

namespace grooble {
namespace {
constexpr Rect kFullUv{0, 0, 1, 1};

// The part of `uv` (texture space, y down) under the fraction [fx0, fx1] x [fy0, fy1] of
// the local rect (y up).
Rect SubUv(Rect uv, float fx0, float fx1, float fy0, float fy1) {
    // The bottom half (fy0 = 0, fy1 = 0.5) starts at uv.y + 0.5 * uv.height, the lower half of the
    // texture.
    return {uv.x + fx0 * uv.width, uv.y + (1 - fy1) * uv.height, (fx1 - fx0) * uv.width, (fy1 - fy0) * uv.height};
}

// Where a ray from the centre of `r` at `angle` (radians, 0 = +x, counter-clockwise) leaves it.
Vec2 EdgePoint(Rect r, float angle) {
    Vec2 c{r.x + r.width / 2, r.y + r.height / 2};
    float dx = std::cos(angle), dy = std::sin(angle);
    // A ray almost parallel to an axis never meets that pair of edges; the huge distance avoids
    // dividing by about zero and lets the other axis win the min below.
    float tx = std::abs(dx) > 1e-6f ? (r.width / 2) / std::abs(dx) : 1e30f;
    float ty = std::abs(dy) > 1e-6f ? (r.height / 2) / std::abs(dy) : 1e30f;
    float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}
}  // namespace

// NaN would pass through clamp unchanged, so every non-finite amount becomes 0 first.
void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(std::isfinite(amount) ? amount : 0.f, 0.f, 1.f); }

void Image::SetNativeSize() {
    if (!sprite) return;
    gameObject().rect().SetSize(sprite->size());
}

Rect Image::DrawRect() const {
    Rect r = transform().rect();
    if (!preserveAspect || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0) return r;
    float aspect = sprite->rect.width / sprite->rect.height;
    // A 200 x 100 rect with a square sprite gives 2 > 1: the width becomes 100 and x moves in by
    // 50, keeping it centred. The max guards against a zero height.
    if (r.width / std::max(r.height, 1e-6f) > aspect) {
        float w = r.height * aspect;
        r.x += (r.width - w) / 2;
        r.width = w;
    } else {
        float h = r.width / aspect;
        r.y += (r.height - h) / 2;
        r.height = h;
    }
    return r;
}

void Image::Draw(DrawContext& ctx) {
    Rect r = DrawRect();
    switch (type) {
        case Type::Simple: DrawSimple(ctx, r); break;
        case Type::Sliced: DrawSliced(ctx, r); break;
        case Type::Filled: DrawFilled(ctx, r); break;
    }
}

void Image::DrawSimple(DrawContext& ctx, Rect r) {
    AddLocalQuad(ctx, sprite ? sprite->texture : kWhiteTexture, r, sprite ? sprite->uv : kFullUv, color);
}

void Image::DrawSliced(DrawContext& ctx, Rect r) {
    if (!sprite) return DrawSimple(ctx, r);
    SpriteBorder b = sprite->border;
    float sw = sprite->rect.width, sh = sprite->rect.height;
    // The border fractions below divide by the sprite's size.
    if (sw <= 0 || sh <= 0) return;
    // Borders keep their UI size unless the rect is too small for both; then they shrink.
    float kx = b.left + b.right > r.width ? r.width / (b.left + b.right) : 1.f;
    // Borders of 30 and 30 in a height of 40 scale by 40/60 to 20 each, leaving the middle row
    // empty.
    float ky = b.bottom + b.top > r.height ? r.height / (b.bottom + b.top) : 1.f;
    float xs[4] = {r.x, r.x + b.left * kx, r.xMax() - b.right * kx, r.xMax()};
    float ys[4] = {r.y, r.y + b.bottom * ky, r.yMax() - b.top * ky, r.yMax()};
    // Texture cuts use the unscaled borders, so a shrunken border still shows all of its art.
    float us[4] = {0, b.left / sw, 1 - b.right / sw, 1};
    float vs[4] = {0, b.bottom / sh, 1 - b.top / sh, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            Rect part{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            AddLocalQuad(ctx, sprite->texture, part, SubUv(sprite->uv, us[i], us[i + 1], vs[j], vs[j + 1]), color);
        }
}

void Image::DrawFilled(DrawContext& ctx, Rect r) {
    TextureId tex = sprite ? sprite->texture : kWhiteTexture;
    Rect uv = sprite ? sprite->uv : kFullUv;
    float f = fillAmount_;
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
        // With f = 0.25 from the right, x0 is 0.75 and x1 is 1; the same fractions cut the rect
        // and the texture, so the sprite is uncovered rather than squeezed.
        float x0 = fillOrigin == FillOrigin::Right ? 1 - f : 0, x1 = x0 + f;
        AddLocalQuad(ctx, tex, {r.x + x0 * r.width, r.y, f * r.width, r.height}, SubUv(uv, x0, x1, 0, 1), color);
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        float y0 = fillOrigin == FillOrigin::Top ? 1 - f : 0, y1 = y0 + f;
        AddLocalQuad(ctx, tex, {r.x, r.y + y0 * r.height, r.width, f * r.height}, SubUv(uv, 0, 1, y0, y1), color);
        return;
    }
    if (f >= 1) return DrawSimple(ctx, r);
    // Radial: a fan from the centre along the rect's edge, with a vertex at every corner crossed.
    constexpr float kPi = 3.14159265358979f;
    float start = fillOrigin == FillOrigin::Top      ? kPi / 2
                  : fillOrigin == FillOrigin::Bottom ? -kPi / 2
                  : fillOrigin == FillOrigin::Left   ? kPi
                                                     : 0.f;
    float dir = fillClockwise ? -1.f : 1.f;
    float sweep = f * 2 * kPi;
    float corners[4] = {std::atan2(r.height, r.width), kPi - std::atan2(r.height, r.width),
                        kPi + std::atan2(r.height, r.width), 2 * kPi - std::atan2(r.height, r.width)};
    std::vector<float> angles{0.f};
    for (float c : corners) {
        // Offset of corner c from the start, measured in the sweep direction, in [0, 2 pi).
        float off = std::fmod(dir * (c - start), 2 * kPi);
        // fmod keeps the sign of its dividend, so corners behind the start come out negative and
        // are wrapped.
        if (off < 0) off += 2 * kPi;
        // A square filled 0.25 clockwise from the top sweeps pi/2 and keeps only the top-right
        // corner at pi/4, giving two triangles. Corners exactly at either end are skipped because
        // those angles are added anyway.
        if (off > 0 && off < sweep) angles.push_back(off);
    }
    // Wrapping can leave the offsets out of order, and the fan needs them rising; the sweep
    // exceeds every kept offset, so it goes last.
    std::sort(angles.begin(), angles.end());
    angles.push_back(sweep);
    Rgba8 c = Tint(ctx, color);
    if ((c >> 24) == 0) return;
    auto vert = [&](Vec2 p) {
        float fx = (p.x - r.x) / r.width, fy = (p.y - r.y) / r.height;
        return DrawVertex{ctx.toFrame.Apply(p), {uv.x + fx * uv.width, uv.y + (1 - fy) * uv.height}, c};
    };
    std::vector<DrawVertex> v{vert({r.x + r.width / 2, r.y + r.height / 2})};
    std::vector<uint32_t> idx;
    for (float a : angles) v.push_back(vert(EdgePoint(r, start + dir * a)));
    // Vertex 0 is the centre, shared by every triangle; the fan is left open between the last and
    // first edge points.
    for (uint32_t i = 1; i + 1 < v.size(); ++i) idx.insert(idx.end(), {0u, i, i + 1});
    ctx.list->AddTriangles(tex, ctx.clip, v.data(), uint32_t(v.size()), idx.data(), uint32_t(idx.size()));
}

}  // namespace grooble

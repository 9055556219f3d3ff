#include "game/monster_mixer/VerticalGradient.h"

#include "engine/core/GameObject.h"
#include "engine/render/TextureStore.h"

using namespace grooble;

void VerticalGradient::Draw(DrawContext& ctx) {
    if (!ctx.list) return;
    const Rect r = transform().rect();
    if (r.width <= 0 || r.height <= 0) return;
    const Rgba8 a = Tint(ctx, top), b = Tint(ctx, bottom);
    const Affine2& m = ctx.toFrame;
    DrawVertex q[4] = {
        {m.Apply({r.x, r.yMax()}), {0, 0}, a},
        {m.Apply({r.xMax(), r.yMax()}), {1, 0}, a},
        {m.Apply({r.xMax(), r.y}), {1, 1}, b},
        {m.Apply({r.x, r.y}), {0, 1}, b},
    };
    ctx.list->AddQuad(kWhiteTexture, ctx.clip, q);
}

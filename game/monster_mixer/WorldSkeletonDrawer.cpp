#include "game/monster_mixer/WorldSkeletonDrawer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/DrawList.h"

using namespace grooble;

void WorldSkeletonDrawer::Awake() {
    raycastTarget = false;
    if (!skeleton) skeleton = GetComponent<SkeletonAnimation>();
}

void WorldSkeletonDrawer::Draw(DrawContext& ctx) {
    SkeletonAnimation* s = skeleton.Get();
    if (!ctx.list || !s) return;
    // ctx.toFrame already holds this object's world matrix; the skeleton applies it again.
    s->AppendDrawList(*ctx.list, ctx.toFrame * s->transform().WorldMatrix().Inverse(), ctx.clip);
}

bool WorldSkeletonDrawer::LocalBounds(SkeletonAnimation& skeleton, Rect& out) {
    if (!skeleton.valid()) return false;
    skeleton.ApplyPose();
    DrawList list;
    const ClipRect all{-1000000, -1000000, 1000000, 1000000};
    // World -> "frame" as the identity over the object's own matrix: vertices come out local.
    skeleton.AppendDrawList(list, skeleton.transform().WorldMatrix().Inverse(), all);
    if (list.vertices.empty()) return false;
    float x0 = list.vertices[0].pos.x, x1 = x0, y0 = list.vertices[0].pos.y, y1 = y0;
    for (const DrawVertex& v : list.vertices) {
        x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
        y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

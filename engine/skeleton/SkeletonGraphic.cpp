/*
 * Runs a UI skeleton from the component callbacks: Update advances time, LateUpdate poses, and
 * Draw hands the canvas transform, clip and alpha to AppendDrawList, which other callers may use
 * directly.
 */
#include "engine/skeleton/SkeletonGraphic.h"

#include "engine/core/Engine.h"
#include "engine/render/SpriteRegistry.h"

namespace grooble {

double SkeletonGraphic::PictureDelay() const { return engine().time().pictureDelay; }

void SkeletonGraphic::Awake() { Initialize(false); }

void SkeletonGraphic::Update() { UpdateTime(engine().time().deltaTime); }

void SkeletonGraphic::LateUpdate() { ApplyPose(); }

void SkeletonGraphic::Draw(DrawContext& ctx) {
    if (ctx.list) AppendDrawList(*ctx.list, ctx.toFrame, ctx.clip, ctx.alpha);
}

void SkeletonGraphic::AppendDrawList(DrawList& list, const Affine2& localToFrame, const ClipRect& clip, float alpha) {
    if (!valid()) return;
    ResolveRegions(engine().GetSubsystem<SpriteRegistry>());
    // Fades a copy, since multiplying color itself would compound the alpha with every draw.
    Color tint = color;
    tint.a *= alpha;
    AppendSkeletonTriangles(list, localToFrame * Affine2{scale, 0, 0, scale, 0, 0}, clip, tint);
}

}  // namespace grooble

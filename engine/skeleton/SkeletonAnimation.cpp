/*
 * Runs a world-space skeleton from the component callbacks: Update moves its tracks on by the
 * frame's delta time, LateUpdate poses the bones, and AppendDrawList draws that pose.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRegistry.h"

namespace grooble {

double SkeletonAnimation::PictureDelay() const { return engine().time().pictureDelay; }

void SkeletonAnimation::Awake() { Initialize(false); }

void SkeletonAnimation::Update() { UpdateTime(engine().time().deltaTime); }

void SkeletonAnimation::LateUpdate() { ApplyPose(); }

void SkeletonAnimation::AppendDrawList(DrawList& list, const Affine2& worldToFrame, const ClipRect& clip) {
    if (!valid() || !isActiveAndEnabled()) return;
    ResolveRegions(engine().GetSubsystem<SpriteRegistry>());
    // The rightmost matrix acts first: at scale 0.01, 250 skeleton units become 2.5 world units.
    AppendSkeletonTriangles(list, worldToFrame * transform().WorldMatrix() * Affine2{scale, 0, 0, scale, 0, 0}, clip,
                            color);
}

}  // namespace grooble

// Draws the SkeletonAnimation on its own object in world space: the scene's draw-list builder
// walks Graphics, and a Graphic outside every canvas is drawn through the main camera in a
// layer of its own, sorted by `sortingOrder` (the building view's parts use it for their
// back-to-front order). Never a raycast target; the part's box collider takes the touches.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Graphic.h"

class WorldSkeletonDrawer : public grooble::Graphic {
public:
    grooble::Ref<grooble::SkeletonAnimation> skeleton;  // empty = the one on this object

    void Draw(grooble::DrawContext& ctx) override;
    bool HitTest(grooble::Vec2) const override { return false; }

    // The skeleton's current pose bounds in its object's local units (world units at the
    // skeleton's scale); false when it draws nothing.
    static bool LocalBounds(grooble::SkeletonAnimation& skeleton, grooble::Rect& out);

protected:
    void Awake() override;
};

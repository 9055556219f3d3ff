// A skeleton drawn inside a UI canvas. The skeleton's origin sits at the object's pivot and follows its
// rect transform; one skeleton unit is `scale` UI units (1 = the reference resolution's pixels). The
// canvas renderer calls Draw like for any Graphic, in hierarchy order under the canvas sorting.
// Frame order: Update advances the animation by game time; LateUpdate poses, so animations set
// during Update, routines or tweens show this very frame. Owned by its GameObject; main thread.
#pragma once
#include "engine/skeleton/SkeletonDisplay.h"
#include "engine/ui/Graphic.h"

namespace grooble {

class SkeletonGraphic : public Graphic, public SkeletonDisplay {
public:
    float scale = 1;  // UI units per skeleton unit

    void Draw(DrawContext& ctx) override;
    // The same triangles for a caller that is not a canvas walk: `localToFrame` maps this object's
    // local UI units (origin at the pivot, y up) to frame pixels (y down).
    void AppendDrawList(DrawList& list, const Affine2& localToFrame, const ClipRect& clip, float alpha = 1);

protected:
    double PictureDelay() const override;
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
};

}  // namespace grooble

// A skeleton drawn in world space by the scene camera. The skeleton's origin is the object's position;
// one skeleton unit is `scale` world units (0.01: 100 skeleton units, i.e. reference pixels, per world
// unit, the scale sprites use). The world renderer calls AppendDrawList with the camera's world -> frame
// transform. Same frame order as SkeletonGraphic. Owned by its GameObject; main thread.
#pragma once
#include "engine/core/Component.h"
#include "engine/skeleton/SkeletonDisplay.h"

namespace grooble {

class SkeletonAnimation : public Component, public SkeletonDisplay {
public:
    float scale = 0.01f;  // world units per skeleton unit
    Color color = Color::White();

    // `worldToFrame` maps world units (y up) to frame pixels (y down).
    void AppendDrawList(DrawList& list, const Affine2& worldToFrame, const ClipRect& clip);

protected:
    double PictureDelay() const override;
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
};

}  // namespace grooble

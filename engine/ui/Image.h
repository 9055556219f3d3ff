// A UI image: a sprite (or a solid colour without one) drawn simple, nine-sliced or filled,
// tinted by `color`. The fill amount drives progress bars and countdown covers.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace grooble {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Where the fill starts: Horizontal uses Left/Right, Vertical Bottom/Top, Radial360 any
    // (the edge whose middle the sweep starts from).
    enum class FillOrigin { Left, Right, Bottom, Top };

    // Valid for the SpriteRegistry's life (sprites are never unloaded). Null = solid colour.
    const Sprite* sprite = nullptr;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;  // Radial360 only
    bool preserveAspect = false;
    bool fillCenter = true;  // Sliced: draw the middle part

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1
    // Sets the rect's size to the sprite's size in UI units (no-op without a sprite).
    void SetNativeSize();

    void Draw(DrawContext& ctx) override;
    // Where the picture goes, in the rect's units: the whole rect, or with preserveAspect the
    // largest rect of the sprite's shape centred in it.
    Rect DrawRect() const;

private:
    void DrawSimple(DrawContext& ctx, Rect r);
    void DrawSliced(DrawContext& ctx, Rect r);
    void DrawFilled(DrawContext& ctx, Rect r);
    float fillAmount_ = 1;
};

}  // namespace grooble

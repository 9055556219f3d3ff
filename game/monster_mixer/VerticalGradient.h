// A plain rectangle shaded from `top` to `bottom` in `bands` flat horizontal bands, untextured:
// stands in for the stretched middle of a 9-slice panel whose art is a gradient, so the largest
// area of the picker is flat spans for the rasterizer (a scaled texture or a per-pixel shade
// costs it several times more). Owned by its GameObject; main thread only.
#pragma once
#include "engine/ui/Graphic.h"

class VerticalGradient : public grooble::Graphic {
public:
    grooble::Color top = grooble::Color::White();
    grooble::Color bottom = grooble::Color::White();
    int bands = 12;  // a shade step under two levels of 255 for the picker's panel

    void Draw(grooble::DrawContext& ctx) override;
};

// A plain rectangle shaded from `top` to `bottom`, untextured: stands in for the stretched
// middle of a 9-slice panel whose art is a vertical gradient, so the largest area of the picker
// is a flat span for the rasterizer instead of a scaled texture. Owned by its GameObject; main
// thread only.
#pragma once
#include "engine/ui/Graphic.h"

class VerticalGradient : public grooble::Graphic {
public:
    grooble::Color top = grooble::Color::White();
    grooble::Color bottom = grooble::Color::White();

    void Draw(grooble::DrawContext& ctx) override;
};

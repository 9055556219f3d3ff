// Keeps a centred column of UI objects clear of a band kept at the screen's bottom (the menu's
// player bar) on screens shorter than the design: there the column shrinks about the band's
// top edge, each object's centre and scale by the same factor, so nothing reaches under the
// band or past the top. At the design height or taller everything stays where it was built.
// Checked every frame, applied when the height changes (the window may be resized). Owned by its GameObject (the parent of the
// column, a full-screen rect); main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class ShortScreenFit : public grooble::Component {
public:
    std::vector<grooble::Ref<grooble::GameObject>> items;  // centre-anchored children
    float designHeight = 1080;                             // UI units
    float reserveBottom = 0;                               // UI units from the bottom edge the column keeps clear of

    struct Placement {
        float y;
        float scale;
    };
    // Where a centre built at `designY` (for designHeight) goes on a screen `height` units tall.
    static Placement Place(float designY, float height, float designHeight, float reserveBottom);
    void Apply();

protected:
    void LateUpdate() override { Apply(); }

private:
    struct Built {
        grooble::Vec2 position;
        grooble::Vec3 scale;
    };
    std::vector<Built> built_;
    float appliedHeight_ = -1;
};

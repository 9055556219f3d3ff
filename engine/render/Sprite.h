// A named region of an atlas texture, as described in docs/formats/atlas.md.
// Immutable once loaded; owned by the SpriteRegistry. Main thread.
#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace grooble {

// Slice insets for sliced images, pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const SpriteBorder&) const = default;
};

struct Sprite {
    std::string name;
    std::string atlas;  // the atlas JSON file it came from
    TextureId texture = kWhiteTexture;
    Rect rect{};             // pixels in the texture, x, y = top-left
    Vec2 pivot{0.5f, 0.5f};  // normalised, (0,0) = bottom-left of the sprite
    SpriteBorder border{};   // pixels
    float ppu = 100;         // pixels per world unit
    Rect uv{};               // 0..1 over the texture, x, y = top-left (matches DrawVertex.uv)

    // Native size in UI units (UI art is drawn at the reference resolution) or pixels.
    Vec2 size() const { return {rect.width, rect.height}; }
};

}  // namespace grooble

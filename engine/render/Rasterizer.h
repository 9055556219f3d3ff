// The software rasterizer: draws a DrawList into a Frame with premultiplied-alpha "over"
// blending, bilinear texture sampling (clamp to edge) and per-command integer clip rects.
//
// Coverage: vertices snap to 1/256 pixel; a pixel is covered when its centre is inside the
// triangle, with the top-left fill rule on edges, so triangles that share an edge cover
// every pixel along it exactly once. Axis-aligned quads (DrawList::AddQuad with straight
// UVs and one colour) take a span fast path with the same coverage, and solid colours fill
// spans without sampling. Nothing is allocated while drawing.
// Owned by the renderer; main thread (one frame at a time).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Frame.h"
#include "engine/render/TextureStore.h"

namespace grooble {

struct RasterStats {
    uint32_t commands = 0;
    uint32_t triangles = 0;       // drawn through the general path
    uint32_t rects = 0;           // quads drawn through the axis-aligned fast path
    uint32_t skipped = 0;         // triangles dropped: degenerate, non-finite or absurdly far away
    uint32_t missingTexture = 0;  // commands whose texture id is unknown (drawn as nothing)
    uint64_t pixels = 0;          // pixels covered (before skipping transparent texels)
    uint32_t cachedRects = 0;     // scaled rects copied from the resample cache
};

// Drops every command and triangle drawn before the last axis-aligned opaque quad that covers the
// whole frame (a screen's full-size backdrop over the screens beneath it): those pixels are
// painted over, so neither the raster nor the GPU need fill them. The frame is unchanged.
// Opaque means every texel the quad samples, so a backdrop cut from an atlas page with
// transparent borders or other sprites still counts.
// Vertices stay where they are; only commands move.
void DropHiddenBelowFullCover(DrawList& list, const TextureStore& textures, int width, int height);

class Rasterizer {
public:
    Rasterizer();
    ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    // Clears the frame to `clear` (premultiplied) and draws the list in order.
    void Render(const DrawList& list, const TextureStore& textures, Frame& frame, Rgba8 clear);
    // Draws the list over what the frame holds.
    void Draw(const DrawList& list, const TextureStore& textures, Frame& frame);

    const RasterStats& stats() const { return stats_; }
    // Turns the quad fast paths (axis-aligned and affine quads) off, so every quad draws as two
    // triangles; tests compare both.
    void SetQuadFastPaths(bool enabled) { rectFastPath_ = enabled; }
    // Large scaled axis-aligned images drawn the same way on consecutive frames (a background,
    // an idle icon) keep their resampled texels, so later frames copy instead of filtering.
    // The output is identical either way; memory is bounded (kScaledCachePixels).
    void SetScaledCache(bool enabled) { scaledCacheEnabled_ = enabled; }
    static constexpr size_t kScaledCachePixels = 4u << 20;  // 16 MB

    class ScaledCache;

private:
    RasterStats stats_;
    bool rectFastPath_ = true;
    bool scaledCacheEnabled_ = true;
    std::unique_ptr<ScaledCache> cache_;
    std::vector<Rgba8> scratch_;
};

}  // namespace grooble

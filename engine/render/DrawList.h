// The draw list: textured, coloured triangles with clip rects, drawn in order.
// Built on the main thread every rendered frame by the UI, world and skeleton displays;
// consumed by the software rasterizer. Coordinates are frame pixels, origin top-left, y down.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace grooble {

// Index into the TextureStore; 0 is the built-in 1x1 white texture (solid colour).
using TextureId = uint32_t;
constexpr TextureId kWhiteTexture = 0;

// Premultiplied RGBA8, packed r | g << 8 | b << 16 | a << 24.
using Rgba8 = uint32_t;
Rgba8 PackPremultiplied(const Color& c);

struct DrawVertex {
    Vec2 pos;     // frame pixels
    Vec2 uv;      // 0..1 over the texture
    Rgba8 color;  // premultiplied tint
};

// Integer pixel clip rectangle, [x0, x1) x [y0, y1).
struct ClipRect {
    int x0 = 0, y0 = 0, x1 = 1 << 30, y1 = 1 << 30;
    bool operator==(const ClipRect&) const = default;
};

struct DrawCmd {
    TextureId texture = kWhiteTexture;
    ClipRect clip;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class DrawList {
public:
    void Clear();
    // Appends triangles; consecutive calls with the same texture and clip merge into one command.
    void AddTriangles(TextureId texture, const ClipRect& clip, const DrawVertex* vertices, uint32_t vertexCount,
                      const uint32_t* indices, uint32_t indexCount);
    // Quad corners in order top-left, top-right, bottom-right, bottom-left.
    void AddQuad(TextureId texture, const ClipRect& clip, const DrawVertex (&corners)[4]);
    void AddRect(const ClipRect& clip, Rect pixels, const Color& color);

    // A position in the list that Rewind can return to (drops everything added after it).
    struct Mark {
        size_t vertices = 0, indices = 0, commands = 0;
        uint32_t lastIndexCount = 0;
    };
    Mark GetMark() const;
    void Rewind(const Mark& mark);

    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCmd> commands;
};

}  // namespace grooble

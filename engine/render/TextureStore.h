// Every texture the rasterizer can sample, by TextureId: premultiplied RGBA8 in memory.
// Id 0 is a built-in 1x1 white texture, so solid colours are white texels times the tint.
// Owned by the renderer; main thread only. Ids stay valid for the store's life.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/LoadResult.h"
#include "engine/render/PngCodec.h"

namespace grooble {

struct Texture {
    std::string name;  // file path or a descriptive name, for messages
    int width = 0, height = 0;
    std::vector<Rgba8> pixels;  // premultiplied, row-major, top row first
    bool opaque = false;        // every texel has alpha 255 (lets the rasterizer skip blending)
    uint32_t version = 0;       // bumped on every change, so caches of resampled texels can tell
};

// Texels [x0, x1) x [y0, y1) of a texture, top row 0.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const TexelRect&) const = default;
};

class TextureStore {
public:
    TextureStore();

    // Takes premultiplied pixels (width * height of them). Colour channels above alpha are clamped.
    TextureId Create(std::string name, int width, int height, std::vector<Rgba8> premultiplied);
    // Straight-alpha RGBA bytes, converted to premultiplied.
    TextureId CreateFromStraight(std::string name, int width, int height, const uint8_t* rgba);
    // A decoded PNG (premultiplied by construction, so only the opacity test runs): what LoadPng
    // stores for the same bytes.
    TextureId CreateDecoded(std::string name, DecodedImage image);
    LoadResult<TextureId> LoadPng(const void* data, size_t size, std::string_view name);
    LoadResult<TextureId> LoadPngFile(const std::string& path);

    // Replaces the pixels of an existing texture (the glyph cache grows its atlas this way).
    void Replace(TextureId id, int width, int height, std::vector<Rgba8> premultiplied);
    // Direct texel access for writers that keep the size (glyph cache); call Refresh after writing.
    Texture* GetMutable(TextureId id);
    void Refresh(TextureId id);

    // Null for an unknown id. The pointer is valid until the next Create.
    const Texture* Get(TextureId id) const { return id < textures_.size() ? &textures_[id] : nullptr; }
    size_t Count() const { return textures_.size(); }

    // Every texel of `rect` (clipped to the texture) has alpha 255; false for an unknown id or an
    // empty rect. The answers for the last few rects are kept, so asking every frame is cheap.
    bool OpaqueOver(TextureId id, TexelRect rect) const;

private:
    struct OpaqueAnswer {
        TextureId id = 0;
        uint32_t version = 0;
        TexelRect rect;
        bool opaque = false;
    };
    static constexpr size_t kOpaqueAnswers = 16;

    std::vector<Texture> textures_;
    mutable std::vector<OpaqueAnswer> opaqueAnswers_;
    mutable size_t nextAnswer_ = 0;
};

}  // namespace grooble

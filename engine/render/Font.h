// A TrueType font (stb_truetype) with its glyphs rasterized on first use into one atlas
// texture per pixel size. Pixel size is the em size in frame pixels. Glyph atlases hold
// white premultiplied coverage (a, a, a, a), so the draw colour is the vertex tint.
// Owned by the renderer (or whoever loaded it); main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/LoadResult.h"
#include "engine/render/TextureStore.h"

namespace grooble {

struct FontMetrics {
    float ascent = 0;   // pixels above the baseline
    float descent = 0;  // pixels below the baseline (positive)
    float lineGap = 0;  // pixels
    float lineHeight() const { return ascent + descent + lineGap; }
};

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // bitmap in the size's atlas, pixels; width 0 = nothing to draw
    int offsetX = 0, offsetY = 0;             // bitmap top-left relative to the pen on the baseline, pixels
    float advance = 0;                        // pixels
};

class Font {
public:
    static LoadResult<std::unique_ptr<Font>> LoadFile(const std::string& path);
    static LoadResult<std::unique_ptr<Font>> LoadMemory(std::vector<uint8_t> data, std::string name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    FontMetrics Metrics(int pixelSize) const;
    float Advance(char32_t cp, int pixelSize) const;
    float Kerning(char32_t left, char32_t right, int pixelSize) const;
    bool HasGlyph(char32_t cp) const;

    // Rasterizes into the size's atlas on first use; later calls are a lookup.
    const Glyph& GetGlyph(char32_t cp, int pixelSize, TextureStore& textures);
    // The atlas for a size (created on first use). Its size changes when it grows.
    TextureId Atlas(int pixelSize, TextureStore& textures);
    // Counts atlas growths, so a caller can tell its glyph UVs went stale.
    uint32_t AtlasGeneration() const { return generation_; }

    static constexpr int kMinPixelSize = 1, kMaxPixelSize = 512;

private:
    struct SizeCache;
    struct Impl;
    Font(std::vector<uint8_t> data, std::string name);
    SizeCache& Cache(int pixelSize, TextureStore& textures);
    int GlyphIndex(char32_t cp) const;
    bool Place(SizeCache& c, int w, int h, int& x, int& y, TextureStore& textures);

    std::string name_;
    std::vector<uint8_t> data_;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<int, std::unique_ptr<SizeCache>> sizes_;
    mutable std::unordered_map<char32_t, int> glyphIndex_;
    std::vector<uint8_t> scratch_;
    uint32_t generation_ = 0;
};

}  // namespace grooble

/*
 * Loads a TrueType font from memory and draws its glyphs on demand into one texture atlas per
 * pixel size. LoadMemory checks the bytes before stb_truetype sees them. GetGlyph finds the size's
 * cache, has Place reserve a spot, rasterizes the glyph there and remembers it, so each glyph is
 * drawn once per size. An atlas that runs out of room doubles in height, which changes texture
 * coordinates and raises generation_. Metrics, Advance and Kerning need no atlas and use the same
 * scale, so layout agrees with the drawn glyphs.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/PngCodec.h"

// Static so another module's copy of stb cannot clash with ours at link time.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace grooble {

namespace {
constexpr int kAtlasStart = 256;  // pixels, square
constexpr int kAtlasMax = 4096;   // pixels; beyond this a size's atlas stops growing
constexpr int kPadding = 1;       // pixels of clear space around each glyph, so bilinear taps stay clean

uint32_t ReadBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// stb_truetype does no bounds checks; a truncated file must fail here rather than read past the end.
bool TablesFit(const std::vector<uint8_t>& b) {
    // The table count is a big-endian 16-bit number, followed after the 12-byte header by 16-byte
    // records: 10 tables need 172 bytes. The caller must already have checked that the 12 header
    // bytes exist.
    size_t tables = size_t(b[4]) << 8 | b[5];
    if (12 + 16 * tables > b.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* rec = &b[12 + 16 * i];
        // 64 bits, because the sum of two 32-bit values from a damaged file could wrap and pass
        // the check.
        uint64_t offset = ReadBE32(rec + 8), length = ReadBE32(rec + 12);
        if (offset + length > b.size()) return false;
    }
    return true;
}

int ClampSize(int px) { return std::clamp(px, Font::kMinPixelSize, Font::kMaxPixelSize); }

LoadResult<std::unique_ptr<Font>> Fail(std::string message) {
    Log::Error(message);
    return LoadResult<std::unique_ptr<Font>>::Fail(std::move(message));
}
}  // namespace

struct Font::Impl {
    // Points into data_ once initialised, so data_ must not change or be reallocated while the
    // font lives.
    stbtt_fontinfo info;
};

struct Font::SizeCache {
    int pixelSize = 0;
    float scale = 0;
    TextureId texture = kWhiteTexture;
    int width = 0, height = 0;
    int penX = kPadding, penY = kPadding, rowHeight = 0;  // shelf packer
    bool full = false;
    std::unordered_map<char32_t, Glyph> glyphs;
};

Font::Font(std::vector<uint8_t> data, std::string name)
    : name_(std::move(name)), data_(std::move(data)), impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

LoadResult<std::unique_ptr<Font>> Font::LoadFile(const std::string& path) {
    std::vector<uint8_t> data;
    if (!ReadFileBytes(path, data)) return Fail("font \"" + path + "\": cannot open file");
    return LoadMemory(std::move(data), path);
}

LoadResult<std::unique_ptr<Font>> Font::LoadMemory(std::vector<uint8_t> data, std::string name) {
    std::unique_ptr<Font> font(new Font(std::move(data), std::move(name)));
    const auto& bytes = font->data_;
    // stb_truetype trusts the table directory; check the header and that the offset table fits first.
    bool header = bytes.size() >= 12 && stbtt_GetFontOffsetForIndex(bytes.data(), 0) == 0 && TablesFit(bytes);
    // The checks above stop at the first failure, so no header byte is read before the size is
    // known. The font must start at offset 0, which turns away font collections, whose first font
    // lies further in.
    if (bytes.empty() || !header || !stbtt_InitFont(&font->impl_->info, font->data_.data(), 0))
        return Fail("font \"" + font->name_ + "\": not a TrueType font");
    return LoadResult<std::unique_ptr<Font>>::Ok(std::move(font));
}

// Remembers the lookup for misses as well. Index 0 is the font's missing-glyph entry, which is
// what HasGlyph tests for.
int Font::GlyphIndex(char32_t cp) const {
    auto it = glyphIndex_.find(cp);
    if (it != glyphIndex_.end()) return it->second;
    int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
    glyphIndex_.emplace(cp, index);
    return index;
}

bool Font::HasGlyph(char32_t cp) const { return GlyphIndex(cp) != 0; }

FontMetrics Font::Metrics(int pixelSize) const {
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, float(ClampSize(pixelSize)));
    // stb gives the descent as a negative number below the baseline; callers get it positive. With
    // 1000 units per em at 20 px the scale is 0.02, so an ascent of 800 gives 16 and a descent of
    // -200 gives 4.
    return {ascent * s, -descent * s, gap * s};
}

float Font::Advance(char32_t cp, int pixelSize) const {
    int advance, lsb;
    stbtt_GetGlyphHMetrics(&impl_->info, GlyphIndex(cp), &advance, &lsb);
    return advance * stbtt_ScaleForMappingEmToPixels(&impl_->info, float(ClampSize(pixelSize)));
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) const {
    int k = stbtt_GetGlyphKernAdvance(&impl_->info, GlyphIndex(left), GlyphIndex(right));
    return k * stbtt_ScaleForMappingEmToPixels(&impl_->info, float(ClampSize(pixelSize)));
}

Font::SizeCache& Font::Cache(int pixelSize, TextureStore& textures) {
    // Clamping before the lookup lets sizes outside the range share the atlas of the nearest
    // allowed size, and matches the clamping in Metrics and Advance.
    pixelSize = ClampSize(pixelSize);
    auto& slot = sizes_[pixelSize];
    if (!slot) {
        slot = std::make_unique<SizeCache>();
        slot->pixelSize = pixelSize;
        slot->scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, float(pixelSize));
        // Room for about eight ems across, within the two limits: 20 px starts at 256 x 256, 48 px
        // at 384 x 384. The width stays fixed from here on; only the height grows.
        slot->width = slot->height = std::max(kAtlasStart, std::min(kAtlasMax, pixelSize * 8));
        slot->texture = textures.Create(name_ + " @" + std::to_string(pixelSize) + "px", slot->width, slot->height,
                                        std::vector<Rgba8>(size_t(slot->width) * size_t(slot->height), 0));
    }
    // The cache is held by pointer, so this reference stays valid when other sizes are added.
    return *slot;
}

TextureId Font::Atlas(int pixelSize, TextureStore& textures) { return Cache(pixelSize, textures).texture; }

// Fills shelves from left to right, each as high as its tallest glyph. On success x and y are the
// glyph's top-left pixel; false means it cannot fit, even by growing.
bool Font::Place(SizeCache& c, int w, int h, int& x, int& y, TextureStore& textures) {
    // In an atlas 256 wide with penX at 240, a glyph 20 wide would need 261, so it opens a new
    // shelf below the current one.
    if (c.penX + w + kPadding > c.width) {  // next shelf
        c.penX = kPadding;
        c.penY += c.rowHeight + kPadding;
        c.rowHeight = 0;
    }
    while (c.penY + h + kPadding > c.height) {
        // Growing only adds height, so a glyph too wide for the atlas has to be refused here.
        if (c.height >= kAtlasMax || w + 2 * kPadding > c.width) return false;
        // Grow downwards: existing glyphs keep their pixel positions, only their UVs change.
        const Texture* old = textures.Get(c.texture);
        std::vector<Rgba8> grown(size_t(c.width) * size_t(c.height) * 2, 0);
        // The width is unchanged, so the old rows land as they are in the upper half and the new
        // lower half is clear.
        std::copy(old->pixels.begin(), old->pixels.end(), grown.begin());
        c.height *= 2;
        textures.Replace(c.texture, c.width, c.height, std::move(grown));
        // Signals that texture coordinates computed earlier are stale: a glyph at y = 128 moves
        // from v = 0.5 to 0.25 when the height goes from 256 to 512.
        ++generation_;
    }
    x = c.penX;
    y = c.penY;
    c.penX += w + kPadding;
    c.rowHeight = std::max(c.rowHeight, h);
    return true;
}

const Glyph& Font::GetGlyph(char32_t cp, int pixelSize, TextureStore& textures) {
    SizeCache& c = Cache(pixelSize, textures);
    auto it = c.glyphs.find(cp);
    if (it != c.glyphs.end()) return it->second;

    Glyph g;
    int index = GlyphIndex(cp);
    int advance, lsb;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &advance, &lsb);
    g.advance = advance * c.scale;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&impl_->info, index, c.scale, c.scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    // A space has an advance but no pixels; it skips the atlas and is cached with its advance
    // alone.
    if (w > 0 && h > 0 && !stbtt_IsGlyphEmpty(&impl_->info, index)) {
        int ax, ay;
        if (Place(c, w, h, ax, ay, textures)) {
            scratch_.assign(size_t(w) * size_t(h), 0);
            stbtt_MakeGlyphBitmap(&impl_->info, scratch_.data(), w, h, w, c.scale, c.scale, index);
            // Fetched only after Place, which may have replaced the texture's pixels with a larger
            // set.
            Texture* t = textures.GetMutable(c.texture);
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) {
                    uint32_t a = scratch_[size_t(row) * size_t(w) + size_t(col)];
                    // Coverage goes into all four channels, which is white in premultiplied form:
                    // 128 becomes 0x80808080. The vertex colour can then tint it.
                    t->pixels[size_t(ay + row) * size_t(c.width) + size_t(ax + col)] = a | a << 8 | a << 16 | a << 24;
                }
            g.x = ax;
            g.y = ay;
            g.width = w;
            g.height = h;
            // Offsets run from the pen position on the baseline with y down, so y0 is negative for
            // a glyph that rises above it.
            g.offsetX = x0;
            g.offsetY = y0;
        } else if (!c.full) {
            // Limits the message to one per size. Later glyphs still try Place, since a smaller
            // one may fit.
            c.full = true;
            Log::Error("font \"" + name_ + "\": glyph atlas for " + std::to_string(c.pixelSize) +
                       " px is full; further glyphs are not drawn");
        }
    }
    // A glyph that found no room is cached too, with its advance but no picture, so text keeps its
    // spacing and the glyph is not tried again. The reference survives later insertions, as
    // unordered_map does not move its elements.
    return c.glyphs.emplace(cp, g).first->second;
}

}  // namespace grooble

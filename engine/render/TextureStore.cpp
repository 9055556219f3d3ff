/*
 * Keeps textures in one growing vector where a texture's id is its index, so entries are added at
 * the end and not removed. Pixels handed in by callers pass through a clamp that holds each colour
 * channel at or below alpha, while decoded PNGs get the opacity test alone. Later changes raise
 * the texture's version, which is part of the key for remembered region opacity answers, so old
 * answers stop matching without being cleared.
 */
#include "engine/render/TextureStore.h"

#include <algorithm>
#include <cassert>

#include "engine/render/PngCodec.h"

namespace grooble {

namespace {
void Sanitize(Texture& t) {
    // Atlases are millions of pixels at boot and almost always valid already: a read-only,
    // branch-free check (it vectorises) first, the clamp only when a channel is above alpha.
    int32_t above = 0;
    // ANDing the alphas leaves 0xFF only if each one is 0xFF; a single 0xFE clears a bit for good.
    uint32_t alphaAnd = 0xFF;
    for (const Rgba8 p : t.pixels) {
        const int32_t a = int32_t(p >> 24);
        above |= (int32_t(p & 0xFF) > a) | (int32_t((p >> 8) & 0xFF) > a) | (int32_t((p >> 16) & 0xFF) > a);
        alphaAnd &= p >> 24;
    }
    t.opaque = alphaAnd == 0xFF;
    if (!above) return;
    // A texel with alpha 0x80 and red 0xFF comes out with red 0x80. Alpha itself is unchanged, so
    // the opaque flag set above still holds.
    for (Rgba8& p : t.pixels) {
        const uint32_t a = p >> 24;
        const uint32_t r = std::min(p & 0xFF, a), g = std::min((p >> 8) & 0xFF, a), b = std::min((p >> 16) & 0xFF, a);
        p = r | g << 8 | b << 16 | a << 24;
    }
}

// Pixels that are premultiplied by construction (decoded PNGs): no clamp needed, only the alpha test.
TextureId AddPremultiplied(std::vector<Texture>& textures, std::string name, int width, int height,
                           std::vector<Rgba8> pixels) {
    Texture& t = textures.emplace_back();
    t.name = std::move(name);
    t.width = width;
    t.height = height;
    t.pixels = std::move(pixels);
    uint32_t all = 0xFFFFFFFFu;
    for (const Rgba8 p : t.pixels) all &= p;
    t.opaque = all >> 24 == 0xFF;
    return static_cast<TextureId>(textures.size() - 1);
}

}  // namespace

// The vector is still empty here, so this texture gets index 0, the id reserved for white.
TextureStore::TextureStore() { Create("white", 1, 1, {0xFFFFFFFFu}); }

TextureId TextureStore::Create(std::string name, int width, int height, std::vector<Rgba8> pixels) {
    assert(width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height));
    Texture& t = textures_.emplace_back();
    t.name = std::move(name);
    t.width = width;
    t.height = height;
    t.pixels = std::move(pixels);
    Sanitize(t);
    return static_cast<TextureId>(textures_.size() - 1);
}

// rgba must hold width * height * 4 bytes; its length can't be checked here.
TextureId TextureStore::CreateFromStraight(std::string name, int width, int height, const uint8_t* rgba) {
    std::vector<Rgba8> px(size_t(width) * size_t(height));
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = PremultiplyStraight(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    return Create(std::move(name), width, height, std::move(px));
}

TextureId TextureStore::CreateDecoded(std::string name, DecodedImage image) {
    assert(image.width > 0 && image.height > 0 && image.pixels.size() == size_t(image.width) * size_t(image.height));
    return AddPremultiplied(textures_, std::move(name), image.width, image.height, std::move(image.pixels));
}

// A failed decode returns before anything is added, so it uses up no id.
LoadResult<TextureId> TextureStore::LoadPng(const void* data, size_t size, std::string_view name) {
    auto img = DecodePng(data, size, name);
    if (!img) return LoadResult<TextureId>::Fail(img.error);
    return LoadResult<TextureId>::Ok(
        AddPremultiplied(textures_, std::string(name), img->width, img->height, std::move(img->pixels)));
}

LoadResult<TextureId> TextureStore::LoadPngFile(const std::string& path) {
    auto img = DecodePngFile(path);
    if (!img) return LoadResult<TextureId>::Fail(img.error);
    return LoadResult<TextureId>::Ok(
        AddPremultiplied(textures_, path, img->width, img->height, std::move(img->pixels)));
}

void TextureStore::Replace(TextureId id, int width, int height, std::vector<Rgba8> pixels) {
    assert(id != kWhiteTexture && id < textures_.size());
    assert(width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height));
    Texture& t = textures_[id];
    t.width = width;
    t.height = height;
    t.pixels = std::move(pixels);
    Sanitize(t);
    ++t.version;
}

Texture* TextureStore::GetMutable(TextureId id) {
    assert(id != kWhiteTexture);
    // Repeats the assert's checks for builds where asserts are compiled out.
    if (id >= textures_.size() || id == kWhiteTexture) return nullptr;
    ++textures_[id].version;  // the caller is about to write
    return &textures_[id];
}

// Needed after writes through GetMutable, because the opaque flag describes the old texels until
// Sanitize runs. GetMutable raises the version again here, so an opacity answer remembered between
// the two calls is not reused.
void TextureStore::Refresh(TextureId id) {
    if (Texture* t = GetMutable(id)) Sanitize(*t);
}

bool TextureStore::OpaqueOver(TextureId id, TexelRect r) const {
    const Texture* t = Get(id);
    if (!t) return false;
    // Clipping first keeps the scan in bounds and lets requests with the same visible part share
    // an answer: on a 4x4 texture {-2, 0, 3, 9} becomes {0, 0, 3, 4}.
    r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, t->width), std::min(r.y1, t->height)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return false;
    if (t->opaque) return true;
    for (const OpaqueAnswer& a : opaqueAnswers_)
        if (a.id == id && a.version == t->version && a.rect == r) return a.opaque;
    uint32_t all = 0xFFFFFFFFu;
    for (int y = r.y0; y < r.y1; ++y) {
        const Rgba8* row = t->pixels.data() + size_t(y) * size_t(t->width);
        for (int x = r.x0; x < r.x1; ++x) all &= row[x];
    }
    const OpaqueAnswer answer{id, t->version, r, all >> 24 == 0xFF};
    // Once 16 answers are stored the slots are reused in turn, oldest first: the 17th goes to slot
    // 0, the 18th to slot 1.
    if (opaqueAnswers_.size() < kOpaqueAnswers) opaqueAnswers_.push_back(answer);
    else opaqueAnswers_[nextAnswer_++ % kOpaqueAnswers] = answer;
    return answer.opaque;
}

}  // namespace grooble

#include "engine/render/TextureStore.h"

#include <algorithm>
#include <cassert>

#include "engine/render/PngCodec.h"

namespace grooble {

namespace {
void Sanitize(Texture& t) {
    bool opaque = true;
    for (Rgba8& p : t.pixels) {
        uint32_t a = p >> 24;
        uint32_t r = std::min(p & 0xFF, a), g = std::min((p >> 8) & 0xFF, a), b = std::min((p >> 16) & 0xFF, a);
        p = r | g << 8 | b << 16 | a << 24;
        opaque = opaque && a == 255;
    }
    t.opaque = opaque;
}
}  // namespace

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

TextureId TextureStore::CreateFromStraight(std::string name, int width, int height, const uint8_t* rgba) {
    std::vector<Rgba8> px(size_t(width) * size_t(height));
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = PremultiplyStraight(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    return Create(std::move(name), width, height, std::move(px));
}

LoadResult<TextureId> TextureStore::LoadPng(const void* data, size_t size, std::string_view name) {
    auto img = DecodePng(data, size, name);
    if (!img) return LoadResult<TextureId>::Fail(img.error);
    return LoadResult<TextureId>::Ok(Create(std::string(name), img->width, img->height, std::move(img->pixels)));
}

LoadResult<TextureId> TextureStore::LoadPngFile(const std::string& path) {
    auto img = DecodePngFile(path);
    if (!img) return LoadResult<TextureId>::Fail(img.error);
    return LoadResult<TextureId>::Ok(Create(path, img->width, img->height, std::move(img->pixels)));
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
    if (id >= textures_.size() || id == kWhiteTexture) return nullptr;
    ++textures_[id].version;  // the caller is about to write
    return &textures_[id];
}

void TextureStore::Refresh(TextureId id) {
    if (Texture* t = GetMutable(id)) Sanitize(*t);
}

}  // namespace grooble

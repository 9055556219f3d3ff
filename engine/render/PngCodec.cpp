#include "engine/render/PngCodec.h"

#include "engine/core/FileIO.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"

// Static so another module's copy of stb cannot clash with ours at link time.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STBIW_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace grooble {

namespace {
// Neither is worth keeping in memory; 16384 px matches what the atlas tools can make.
constexpr int kMaxDimension = 16384;
// stb_image allocates the whole inflated image (4 bytes a pixel and a filter byte a row) before
// it reads any data, so a header alone could ask for a gigabyte: 64 Mpx (256 MB) at most, four
// times our largest atlas page and far above any screen.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

uint8_t Div255(uint32_t x) { return static_cast<uint8_t>((x + 128 + ((x + 128) >> 8)) >> 8); }

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Walks the chunk list up to IEND. stb_image copies an empty first IDAT chunk from a null
// buffer, and grows its IDAT buffer by each chunk's stated length before it reads the data (a
// cut or crafted file asked it for a gigabyte), so both are refused here; any other list cut
// short is left for stb to report.
std::string CheckChunks(const uint8_t* bytes, size_t size) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return {};  // stb names what it is not
    bool imageData = false;
    for (size_t at = 8; size - at >= 8;) {  // a length and a type, at least
        const uint32_t length = BigEndian32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        if (size - at < 12 || length > size - at - 12) {
            if (std::memcmp(type, "IDAT", 4) == 0) return "cannot decode (image data runs past the end of the file)";
            break;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0 && !imageData) return "empty IDAT chunk before any image data";
            imageData = imageData || length > 0;
        }
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + size_t(length);
    }
    return {};
}

LoadResult<DecodedImage> Fail(std::string message) {
    Log::Error(message);
    return LoadResult<DecodedImage>::Fail(std::move(message));
}
}  // namespace

Rgba8 PremultiplyStraight(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(Div255(uint32_t(r) * a)) | uint32_t(Div255(uint32_t(g) * a)) << 8 |
           uint32_t(Div255(uint32_t(b) * a)) << 16 | uint32_t(a) << 24;
}

void UnpremultiplyToStraight(Rgba8 p, uint8_t out[4]) {
    uint32_t a = p >> 24;
    for (int i = 0; i < 3; ++i) {
        uint32_t c = (p >> (8 * i)) & 0xFF;
        out[i] = a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    }
    out[3] = static_cast<uint8_t>(a);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

LoadResult<DecodedImage> DecodePng(const void* data, size_t size, std::string_view name, bool log) {
    std::string file(name);
    auto Fail = [log](std::string message) {
        if (log) Log::Error(message);
        return LoadResult<DecodedImage>::Fail(std::move(message));
    };
    if (size == 0) return Fail("PNG \"" + file + "\": file is empty");
    if (size > static_cast<size_t>(INT32_MAX)) return Fail("PNG \"" + file + "\": file too large");
    int w = 0, h = 0, comp = 0;
    auto* bytes = static_cast<const stbi_uc*>(data);
    if (std::string bad = CheckChunks(bytes, size); !bad.empty()) return Fail("PNG \"" + file + "\": " + bad);
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &comp))
        return Fail("PNG \"" + file + "\": not a PNG image (" + stbi_failure_reason() + ")");
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension || int64_t(w) * h > kMaxPixels)
        return Fail("PNG \"" + file + "\": size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range");
    stbi_uc* rgba = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &comp, 4);
    if (!rgba) return Fail("PNG \"" + file + "\": cannot decode (" + stbi_failure_reason() + ")");
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        img.pixels[i] = PremultiplyStraight(p[0], p[1], p[2], p[3]);  // never above alpha, so stores skip the clamp
    }
    stbi_image_free(rgba);
    return LoadResult<DecodedImage>::Ok(std::move(img));
}

LoadResult<DecodedImage> DecodePngFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return Fail("PNG \"" + path + "\": cannot open file");
    return DecodePng(bytes.data(), bytes.size(), path);
}

std::string WritePngFile(const std::string& path, int width, int height, const Rgba8* premultiplied) {
    if (width <= 0 || height <= 0) return "PNG \"" + path + "\": nothing to write (empty frame)";
    std::vector<uint8_t> straight(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        UnpremultiplyToStraight(premultiplied[i], &straight[i * 4]);
    struct Sink {
        std::FILE* f;
        bool ok;
    } sink{nullptr, true};
    std::string why;
    sink.f = OpenOutputFile(path, false, &why);
    if (!sink.f) return "PNG \"" + path + "\": cannot create file (" + why + ")";
    auto write = [](void* ctx, void* data, int size) {
        auto* s = static_cast<Sink*>(ctx);
        if (std::fwrite(data, 1, size_t(size), s->f) != size_t(size)) s->ok = false;
    };
    int ok = stbi_write_png_to_func(write, &sink, width, height, 4, straight.data(), width * 4);
    if (std::fclose(sink.f) != 0) sink.ok = false;
    if (!ok || !sink.ok) return "PNG \"" + path + "\": write failed";
    return {};
}

}  // namespace grooble

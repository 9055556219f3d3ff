/*
 * Converts a cairo image surface to a PNG by dividing the premultiplied alpha back out of each
 * pixel into a tightly packed RGBA buffer, which the stb writer, compiled privately into this
 * unit, then encodes.
 */
#include "tools/contentgen/PngOut.h"

#include <cstdint>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace grooble::contentgen {

bool WritePng(cairo_surface_t* surface, const std::string& path) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return false;
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        unsigned char* out = &rgba[size_t(y) * size_t(w) * 4];
        for (int x = 0; x < w; ++x, out += 4) {
            const uint32_t p = row[x];  // premultiplied, native-endian ARGB
            const uint32_t a = p >> 24;
            // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 becomes
            // (64 * 255 + 64) / 128 = 128. Alpha 0 yields 0 instead of dividing by zero.
            auto un = [a](uint32_t c) { return a == 0 ? 0u : (c * 255 + a / 2) / a; };
            out[0] = static_cast<unsigned char>(un((p >> 16) & 255));
            out[1] = static_cast<unsigned char>(un((p >> 8) & 255));
            out[2] = static_cast<unsigned char>(un(p & 255));
            out[3] = static_cast<unsigned char>(a);
        }
    }
    // Global settings of the stb writer, read during the write, so they must be set first.
    stbi_write_force_png_filter = 0;
    stbi_write_png_compression_level = 8;
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace grooble::contentgen

// PNG in and out (stb_image, stb_image_write), with straight <-> premultiplied conversion.
// Stateless; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/LoadResult.h"

namespace grooble {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<Rgba8> pixels;  // premultiplied, row-major, top row first
};

// `name` is what error messages call the data (usually its file path). Errors are logged
// unless `log` is false (a caller that adds context logs its own message).
LoadResult<DecodedImage> DecodePng(const void* data, size_t size, std::string_view name, bool log = true);
LoadResult<DecodedImage> DecodePngFile(const std::string& path);

// Writes premultiplied pixels as a straight-alpha PNG. Returns an empty string or the error.
std::string WritePngFile(const std::string& path, int width, int height, const Rgba8* premultiplied);

// Reads a whole file; false if it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);

Rgba8 PremultiplyStraight(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void UnpremultiplyToStraight(Rgba8 p, uint8_t out[4]);

}  // namespace grooble

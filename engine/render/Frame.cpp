/*
 * Keeps pixels_ at exactly width_ * height_ elements, whether sized or copied, which indexing,
 * hashing and PNG writing rely on.
 */
#include "engine/render/Frame.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/render/PngCodec.h"

namespace grooble {

void Frame::Resize(int width, int height) {
    assert(width >= 0 && height >= 0);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // Every element is rewritten, so going from 4x2 to 2x4, with the same count, still leaves no
    // old pixels.
    pixels_.assign(size_t(width) * size_t(height), 0);
}

void Frame::Clear(Rgba8 c) { std::fill(pixels_.begin(), pixels_.end(), c); }

uint64_t Frame::Hash() const {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    // The size goes in first, so the same eight pixels as 4x2 and as 2x4 feed different bytes.
    mix(uint32_t(width_));
    mix(uint32_t(height_));
    for (Rgba8 p : pixels_) mix(p);
    return h;
}

std::string Frame::SavePng(const std::string& path) const {
    std::string error = WritePngFile(path, width_, height_, pixels_.data());
    if (!error.empty()) Log::Error("screenshot: " + error);
    return error;
}

void Frame::CopyFrom(const Frame& other) {
    width_ = other.width_;
    height_ = other.height_;
    pixels_.assign(other.pixels_.begin(), other.pixels_.end());
}

}  // namespace grooble

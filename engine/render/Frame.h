// A rendered frame: premultiplied RGBA8 pixels at the internal resolution, plus the golden-test
// hash and PNG screenshots. Written by the Rasterizer, read by presenters. Main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

namespace grooble {

// Internal render resolution, frame pixels; the backend scales the frame to its window.
struct RenderSettings {
    int width = 1280;
    int height = 720;
    Color clearColor = Color::Black();
};

class Frame {
public:
    Frame() = default;
    Frame(int width, int height) { Resize(width, height); }

    // A no-op when the size is unchanged; otherwise all pixels become transparent black.
    void Resize(int width, int height);
    void Clear(Rgba8 premultiplied);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba8* data() { return pixels_.data(); }
    const Rgba8* data() const { return pixels_.data(); }
    Rgba8 At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    Rgba8& At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    const std::vector<Rgba8>& pixels() const { return pixels_; }

    // FNV-1a 64 over width, height and the pixel bytes (R, G, B, A order), for golden tests.
    uint64_t Hash() const;
    // Writes a straight-alpha PNG. Returns an empty string, or the error (also logged).
    std::string SavePng(const std::string& path) const;
    // Copies size and pixels, reusing this frame's buffer.
    void CopyFrom(const Frame& other);

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba8> pixels_;
};

}  // namespace grooble

// What a GPU backend needs to draw a DrawList, worked out without any GPU: the scissor box of
// each command (GL counts rows from the bottom), which textures to (re)upload this frame, and
// the draw calls in order, with the same rules as the software rasterizer (unknown textures
// and empty clips draw nothing, index ranges are clamped to the list). Pure functions and
// plain data, so the batching is unit-tested natively. Owned by a GPU presenter; main thread.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Frame.h"
#include "engine/render/TextureStore.h"

namespace grooble {

// A scissor box in GL's convention: origin bottom-left, y up, frame pixels.
struct ScissorBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScissorBox&) const = default;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The clip rect clamped to the frame, as a GL scissor box (empty when nothing is visible).
ScissorBox ToScissor(const ClipRect& clip, int frameWidth, int frameHeight);
// The clip rect clamped to the frame (top-left origin, as SDL's renderer takes it).
ClipRect ClampClip(const ClipRect& clip, int frameWidth, int frameHeight);

enum class TextureUpload {
    None,    // the GPU copy is current
    Create,  // first use or a new size: allocate and fill
    Update,  // same size, new texels (the glyph cache wrote glyphs)
};

// Which version of every texture the GPU holds. A texture's `version` is bumped on every change,
// so a changed atlas is sent again, and an unchanged one never.
class GpuTextureCache {
public:
    // What to do for `id` before drawing with it; records the texture as uploaded.
    TextureUpload Use(TextureId id, const Texture& texture);
    bool Holds(TextureId id) const { return id < entries_.size() && entries_[id].present; }
    // True when `texture` is held as it is now (Use would upload nothing).
    bool Current(TextureId id, const Texture& texture) const {
        return Holds(id) && entries_[id].version == texture.version && entries_[id].width == texture.width &&
               entries_[id].height == texture.height;
    }
    // Everything is gone (a lost context): the next use uploads again.
    void Forget() { entries_.clear(); }

private:
    struct Entry {
        bool present = false;
        uint32_t version = 0;
        int width = 0, height = 0;
    };
    std::vector<Entry> entries_;
};

struct GpuCommand {
    TextureId texture = kWhiteTexture;
    ClipRect clip;       // clamped to the frame, top-left origin
    ScissorBox scissor;  // the same rectangle, bottom-left origin
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;  // a multiple of 3
};

struct GpuUpload {
    TextureId texture = kWhiteTexture;
    TextureUpload kind = TextureUpload::Create;
    bool operator==(const GpuUpload&) const = default;
};

struct GpuFramePlan {
    std::vector<GpuUpload> uploads;    // before any draw, each texture at most once
    std::vector<GpuCommand> commands;  // one draw call each, in list order
    uint32_t dropped = 0;              // commands drawn as nothing (unknown texture, bad index)
    void Clear() {
        uploads.clear();
        commands.clear();
        dropped = 0;
    }
};

// Plans one frame of `list` at frameWidth x frameHeight. Neighbouring commands that end up with
// the same texture and scissor and continue each other's indices become one draw call.
void PlanGpuFrame(const DrawList& list, const TextureStore& textures, int frameWidth, int frameHeight,
                  GpuTextureCache& cache, GpuFramePlan& out);

// How far a GPU picture is from the rasterizer's frame of the same list: colour channels only
// (the canvases and windows are opaque), 0..255.
struct FrameDiff {
    int maxDiff = 0;          // the largest channel difference
    double meanDiff = 0;      // the mean over pixels of each pixel's largest channel difference
    uint64_t pixelsOver = 0;  // pixels with a channel off by more than the tolerance
    double shareOver = 0;     // pixelsOver / pixels
};
// `rgba` holds reference.width() x reference.height() pixels as R, G, B, A bytes, top row first.
FrameDiff CompareFrames(const Frame& reference, const uint8_t* rgba, int tolerance);

}  // namespace grooble

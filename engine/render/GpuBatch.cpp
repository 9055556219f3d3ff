/*
 * Turns a draw list into scissored draw calls and the texture uploads they need, and measures how
 * far two pictures differ. PlanGpuFrame takes the commands in list order, drops or trims those
 * that cannot draw, asks the texture cache what to upload, and joins neighbours where it can. The
 * cache carries state from frame to frame, so a plan's uploads must be carried out before the next
 * plan is made.
 */
#include "engine/render/GpuBatch.h"

#include <algorithm>
#include <cstdlib>

namespace grooble {

ClipRect ClampClip(const ClipRect& c, int w, int h) {
    ClipRect r{std::max(c.x0, 0), std::max(c.y0, 0), std::min(c.x1, w), std::min(c.y1, h)};
    // A clip wholly outside collapses to zero size instead of a negative one: x 1400..1500 in a
    // 1280 wide frame becomes 1400..1400.
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

ScissorBox ToScissor(const ClipRect& clip, int w, int h) {
    const ClipRect c = ClampClip(clip, w, h);
    if (c.x1 <= c.x0 || c.y1 <= c.y0) return {};
    // The flip measures from the clip's bottom edge: rows 100..300 of a 720 high frame give y 420,
    // height 200.
    return {c.x0, h - c.y1, c.x1 - c.x0, c.y1 - c.y0};
}

TextureUpload GpuTextureCache::Use(TextureId id, const Texture& t) {
    if (id >= entries_.size()) entries_.resize(size_t(id) + 1);
    Entry& e = entries_[id];
    TextureUpload kind = TextureUpload::None;
    if (!e.present || e.width != t.width || e.height != t.height) kind = TextureUpload::Create;
    else if (e.version != t.version) kind = TextureUpload::Update;
    e = {true, t.version, t.width, t.height};
    return kind;
}

void PlanGpuFrame(const DrawList& list, const TextureStore& textures, int w, int h, GpuTextureCache& cache,
                  GpuFramePlan& out) {
    out.Clear();
    const auto indexLimit = static_cast<uint32_t>(list.indices.size());
    const auto vertexLimit = static_cast<uint32_t>(list.vertices.size());
    for (const DrawCmd& cmd : list.commands) {
        const Texture* t = textures.Get(cmd.texture);
        if (!t || t->pixels.empty()) {
            ++out.dropped;
            continue;
        }
        const ScissorBox box = ToScissor(cmd.clip, w, h);
        if (box.empty()) continue;
        // Clamping the start first keeps the subtraction below from wrapping. With 100 indices, a
        // command at 90 asking for 20 gets 10, then 9 to keep whole triangles.
        const uint32_t first = std::min(cmd.firstIndex, indexLimit);
        uint32_t count = std::min<uint32_t>(indexLimit - first, cmd.indexCount);
        count -= count % 3;
        if (count == 0) continue;
        // The GPU cannot skip single triangles the way the rasterizer does: a command that points
        // past the vertices (a programmer error) is left out whole.
        const uint32_t* idx = list.indices.data() + first;
        if (std::any_of(idx, idx + count, [&](uint32_t i) { return i >= vertexLimit; })) {
            ++out.dropped;
            continue;
        }
        // Only commands that will draw get here, so a fully clipped one neither uploads its
        // texture nor marks it as held.
        if (std::none_of(out.uploads.begin(), out.uploads.end(),
                         [&](const GpuUpload& u) { return u.texture == cmd.texture; })) {
            out.uploads.push_back({cmd.texture, cache.Use(cmd.texture, *t)});
        }
        if (!out.commands.empty()) {
            GpuCommand& last = out.commands.back();
            // Only the last call is compared, which keeps the draw order: indices 0..5 followed by
            // a command starting at 6 become one call of 12 if that one also has 6.
            if (last.texture == cmd.texture && last.scissor == box && last.firstIndex + last.indexCount == first) {
                last.indexCount += count;
                continue;
            }
        }
        out.commands.push_back({cmd.texture, ClampClip(cmd.clip, w, h), box, first, count});
    }
    // Textures already current were kept only to test membership once.
    out.uploads.erase(std::remove_if(out.uploads.begin(), out.uploads.end(),
                                     [](const GpuUpload& u) { return u.kind == TextureUpload::None; }),
                      out.uploads.end());
}

FrameDiff CompareFrames(const Frame& reference, const uint8_t* rgba, int tolerance) {
    FrameDiff d;
    const auto* ref = reinterpret_cast<const uint8_t*>(reference.data());
    const size_t n = size_t(reference.width()) * size_t(reference.height());
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        int m = 0;
        for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(ref[i * 4 + c]) - int(rgba[i * 4 + c])));
        d.maxDiff = std::max(d.maxDiff, m);
        sum += uint64_t(m);
        // A difference equal to the tolerance still passes.
        d.pixelsOver += m > tolerance;
    }
    if (n > 0) {
        d.meanDiff = double(sum) / double(n);
        d.shareOver = double(d.pixelsOver) / double(n);
    }
    return d;
}

}  // namespace grooble

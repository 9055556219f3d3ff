/*
 * Resolves a skeleton's image regions to textures once, then uses them to turn its current pose
 * into draw-list triangles. SkeletonRegions must be built from the same data object as the
 * skeleton, because attachments refer to textures by region index.
 */
#include "engine/skeleton/SkeletonGeometry.h"

#include <cassert>

#include "engine/core/Log.h"

namespace grooble {

SkeletonRegions::SkeletonRegions(const SkeletonData& data, const RegionResolver& resolver) : data_(&data) {
    textures_.reserve(data.regions().size());
    for (const std::string& region : data.regions()) {
        std::optional<RegionTexture> t = resolver ? resolver(region) : std::nullopt;
        if (!t) Log::Error("Skeleton \"" + data.name() + "\": image region \"" + region + "\" has no texture");
        // A missing texture still takes its place as an empty entry, or the indices of the regions
        // after it would shift.
        textures_.push_back(t);
    }
}

void AppendSkeleton(DrawList& list, const Skeleton& skeleton, const SkeletonRegions& regions,
                    const Affine2& skeletonToFrame, const ClipRect& clip, const Color& tint) {
    assert(regions.data() == &skeleton.data());
    // Scratch reused across calls; displays draw on the main thread only.
    static thread_local std::vector<DrawVertex> scratch;
    const auto& slotData = skeleton.data().slots();
    const auto& bones = skeleton.bones();
    const auto& slots = skeleton.slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        const Attachment* a = slot.attachment;
        if (!a) continue;
        const std::optional<RegionTexture>& tex = regions.textures()[a->region];
        if (!tex) continue;
        Color c = tint * slot.color * a->color;
        // Fully transparent slots are left out before any vertex work.
        if (c.a <= 0) continue;
        Rgba8 packed = PackPremultiplied(c);
        Affine2 m = skeletonToFrame * bones[slotData[i].bone].world;
        const Rect& uv = tex->uv;
        size_t n = a->vertices.size();
        scratch.resize(n);
        for (size_t v = 0; v < n; ++v) {
            scratch[v].pos = m.Apply(a->vertices[v]);
            // Maps region coordinates into the texture: u = 1 in a rectangle with x = 0.5 and
            // width 0.25 gives 0.75.
            scratch[v].uv = {uv.x + a->uvs[v].x * uv.width, uv.y + a->uvs[v].y * uv.height};
            scratch[v].color = packed;
        }
        // The next slot overwrites the scratch vertices, so the list must be done with them when
        // this returns.
        list.AddTriangles(tex->texture, clip, scratch.data(), static_cast<uint32_t>(n), a->triangles.data(),
                          static_cast<uint32_t>(a->triangles.size()));
    }
}

}  // namespace grooble

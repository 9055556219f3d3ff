// Turns a posed skeleton into draw-list triangles: one region quad or mesh per visible slot, in slot
// order, with premultiplied colour (tint x slot colour x attachment colour).
// Used by the skeleton displays and tools on the main thread.
#pragma once
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/skeleton/Skeleton.h"

namespace grooble {

// Where an image region lives: its texture and its rectangle there in 0..1 (x, y = top-left).
struct RegionTexture {
    TextureId texture = kWhiteTexture;
    Rect uv{0, 0, 1, 1};
};

using RegionResolver = std::function<std::optional<RegionTexture>(std::string_view region)>;

// The textures of one skeleton data's regions, resolved once (not per frame).
class SkeletonRegions {
public:
    SkeletonRegions() = default;
    // A region the resolver does not know is logged once, naming the skeleton and the region, and skipped
    // when drawing.
    SkeletonRegions(const SkeletonData& data, const RegionResolver& resolver);

    const std::vector<std::optional<RegionTexture>>& textures() const { return textures_; }
    const SkeletonData* data() const { return data_; }

private:
    const SkeletonData* data_ = nullptr;
    std::vector<std::optional<RegionTexture>> textures_;  // indexed like SkeletonData::regions()
};

// Appends the skeleton's triangles. `skeletonToFrame` maps skeleton space (y up) to frame pixels
// (y down); bones must be up to date (Skeleton::UpdateWorldTransform).
void AppendSkeleton(DrawList& list, const Skeleton& skeleton, const SkeletonRegions& regions,
                    const Affine2& skeletonToFrame, const ClipRect& clip, const Color& tint = Color::White());

}  // namespace grooble

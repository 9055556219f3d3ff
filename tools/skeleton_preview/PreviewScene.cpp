/*
 * Turns a skeleton's pose into pixels without any image assets. The constructor paints one small
 * texture for each region name in the data and builds the region table from them. Render reuses
 * both for each pose, collecting the skeleton into a draw list and rasterising it into the
 * caller's frame.
 */
#include "tools/skeleton_preview/PreviewScene.h"

#include <vector>

#include "engine/render/Rasterizer.h"

namespace grooble::preview {

namespace {
// FNV-1a of the name, so the same region always gets the same colour.
uint32_t NameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}
}  // namespace

PreviewScene::PreviewScene(const SkeletonData& data) {
    constexpr int kSize = 16;  // texels
    for (const std::string& region : data.regions()) {
        uint32_t h = NameHash(region);
        // Seven hash bits plus 80 keep each channel within 80 to 207, away from black and white.
        Color base = Color::Rgb8(static_cast<uint8_t>(80 + (h & 0x7f)), static_cast<uint8_t>(80 + ((h >> 8) & 0x7f)),
                                 static_cast<uint8_t>(80 + ((h >> 16) & 0x7f)));
        std::vector<Rgba8> pixels(kSize * kSize);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                bool edge = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
                float shade = edge ? 0.35f : 1.f - 0.3f * static_cast<float>(y) / kSize;  // lighter at the top
                pixels[y * kSize + x] = PackPremultiplied({base.r * shade, base.g * shade, base.b * shade, 1});
            }
        }
        ids_[region] = textures_.Create("preview/" + region, kSize, kSize, std::move(pixels));
    }
    // Must follow the loop, because the lookup reads the ids_ it filled.
    regions_ = SkeletonRegions(data, [this](std::string_view region) -> std::optional<RegionTexture> {
        auto it = ids_.find(region);
        if (it == ids_.end()) return std::nullopt;
        return RegionTexture{it->second, {0, 0, 1, 1}};
    });
}

void PreviewScene::Render(const Skeleton& skeleton, Frame& frame, Vec2 origin, float pixelsPerUnit) {
    list_.Clear();
    // Negative y scale flips the axis: at scale 2 and origin (160, 310), point (10, 50) lands on
    // (180, 210).
    Affine2 toFrame{pixelsPerUnit, 0, 0, -pixelsPerUnit, origin.x, origin.y};
    AppendSkeleton(list_, skeleton, regions_, toFrame, {});
    Rasterizer raster;
    raster.Render(list_, textures_, frame, PackPremultiplied(Color::Rgb8(36, 30, 58)));
}

}  // namespace grooble::preview

// Renders skeletons headless for the preview tool and the golden-image test: every image region gets a
// small generated texture (a colour picked from its name, with a dark edge so rotation shows), and a pose
// is rasterised into a frame. Main thread.
#pragma once
#include <map>
#include <string>

#include "engine/render/Frame.h"
#include "engine/render/TextureStore.h"
#include "engine/skeleton/SkeletonGeometry.h"

namespace grooble::preview {

class PreviewScene {
public:
    explicit PreviewScene(const SkeletonData& data);

    const SkeletonRegions& regions() const { return regions_; }
    const TextureStore& textures() const { return textures_; }

    // Draws `skeleton` with its origin at `origin` (frame pixels), `pixelsPerUnit` frame pixels per
    // skeleton unit, over a plain background.
    void Render(const Skeleton& skeleton, Frame& frame, Vec2 origin, float pixelsPerUnit);

private:
    TextureStore textures_;
    std::map<std::string, TextureId, std::less<>> ids_;
    SkeletonRegions regions_;
    DrawList list_;
};

}  // namespace grooble::preview

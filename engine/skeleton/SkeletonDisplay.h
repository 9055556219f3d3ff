// What SkeletonGraphic (UI) and SkeletonAnimation (world) share: the skeleton data they show, the pose,
// the animation state, the region textures, and the operations the game calls on a display. Every
// operation is safe without data (a skeleton that failed to load): it does nothing, or reports failure.
// Not a component itself; the displays own one each. Main thread.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonGeometry.h"
#include "engine/skeleton/SkeletonLoader.h"

namespace grooble {

class SpriteRegistry;

class SkeletonDisplay {
public:
    virtual ~SkeletonDisplay() = default;

    // The data to show; takes effect at the next Initialize.
    std::shared_ptr<const SkeletonData> skeletonDataAsset;
    std::string initialSkinName;    // applied by Initialize when not empty
    std::string startingAnimation;  // set on track 0 by Initialize when not empty
    bool startingLoop = true;
    float timeScale = 1;
    // Where region textures come from; empty = the engine's SpriteRegistry subsystem.
    RegionResolver regionResolver;

    // Builds the pose and the animation state from skeletonDataAsset. Without `overwrite`, keeps an
    // existing instance of the same data; with it, starts afresh (setup pose, no tracks, initial skin).
    void Initialize(bool overwrite);
    // Drops the pose, the animation state and the region lookups (the data stays shared), for a
    // display that is out of sight for a while; the next Initialize builds them again.
    void Release();
    bool valid() const { return skeleton_ != nullptr; }

    // Null until initialised with data.
    Skeleton* skeleton() { return skeleton_.get(); }
    AnimationState* animationState() { return state_.get(); }
    const SkeletonData* skeletonData() const { return skeleton_ ? &skeleton_->data() : nullptr; }

    // The skin named `name`; false (with the message in `error`) when there is none or no data, and
    // the current skin stays.
    [[nodiscard]] bool SetSkin(std::string_view name, std::string* error = nullptr);
    void SetSkin(const Skin* skin);
    void SetToSetupPose();
    // Delayed by PictureDelay(), so the dance starts when its music is heard.
    const TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    void ClearTrack(int track);
    void ClearTracks();
    std::vector<std::string> AnimationNames() const;  // data order
    std::vector<std::string> SkinNames() const;       // data order
    const Animation* FindAnimation(std::string_view name) const;

    // Advances the animation state by `deltaSeconds` of game time (times timeScale); poses nothing.
    void UpdateTime(float deltaSeconds);
    // Applies the tracks and computes the bones' world transforms.
    void ApplyPose();
    void Advance(float deltaSeconds) {
        UpdateTime(deltaSeconds);
        ApplyPose();
    }
    // Appends the triangles; `skeletonToFrame` maps skeleton units (y up) to frame pixels (y down).
    void AppendSkeletonTriangles(DrawList& list, const Affine2& skeletonToFrame, const ClipRect& clip,
                                 const Color& tint);

protected:
    // Game seconds the picture of the music runs behind game time (the components': the engine's).
    virtual double PictureDelay() const { return 0; }
    // Called by the displays with their engine's sprite registry (may be null).
    void ResolveRegions(const SpriteRegistry* sprites);

private:
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    SkeletonRegions regions_;
    bool regionsResolved_ = false;
};

// Region lookups over the sprite registry, for the loader and for drawing.
RegionLookup SpriteRegionLookup(const SpriteRegistry& sprites);
RegionResolver SpriteRegionResolver(const SpriteRegistry& sprites);

}  // namespace grooble

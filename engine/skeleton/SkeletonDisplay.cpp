/*
 * Builds a skeleton and its animation state from one shared data asset and passes the display's
 * operations on to them. Initialize creates the pair and Release drops it; in between, UpdateTime
 * moves time, ApplyPose turns the tracks into bone transforms, and AppendSkeletonTriangles draws
 * the result. Region textures are looked up on the first draw and kept until Release.
 */
#include "engine/skeleton/SkeletonDisplay.h"

#include "engine/render/SpriteRegistry.h"

namespace grooble {

void SkeletonDisplay::Initialize(bool overwrite) {
    // Compares data by address, so an equal copy loaded separately still rebuilds. A null asset
    // never matches and goes on to Release, which empties the display.
    if (!overwrite && skeleton_ && &skeleton_->data() == skeletonDataAsset.get()) return;
    Release();
    if (!skeletonDataAsset) return;
    skeleton_ = std::make_unique<Skeleton>(skeletonDataAsset);
    state_ = std::make_unique<AnimationState>(skeletonDataAsset);
    if (!initialSkinName.empty()) {
        // A wrong initial skin shows the default skin; the failure is the caller's to report.
        (void)skeleton_->SetSkin(initialSkinName);
        skeleton_->SetSlotsToSetupPose();
    }
    // Goes to the state directly, so the starting animation gets none of the delay that
    // SetAnimation below adds.
    if (!startingAnimation.empty()) state_->SetAnimation(0, startingAnimation, startingLoop);
    // Gives the bones valid world transforms before the first ApplyPose; until then they show the
    // setup pose, as setting an animation poses nothing.
    skeleton_->UpdateWorldTransform();
}

void SkeletonDisplay::Release() {
    skeleton_.reset();
    state_.reset();
    regions_ = {};
    // Regions are indexed per data, so the next instance has to look up its own.
    regionsResolved_ = false;
}

bool SkeletonDisplay::SetSkin(std::string_view name, std::string* error) {
    if (!skeleton_) {
        if (error) *error = "no skeleton data";
        return false;
    }
    return skeleton_->SetSkin(name, error);
}

void SkeletonDisplay::SetSkin(const Skin* skin) {
    if (skeleton_) skeleton_->SetSkin(skin);
}

void SkeletonDisplay::SetToSetupPose() {
    if (!skeleton_) return;
    skeleton_->SetToSetupPose();
    skeleton_->UpdateWorldTransform();
}

const TrackEntry* SkeletonDisplay::SetAnimation(int track, std::string_view name, bool loop) {
    if (!state_) return nullptr;
    // The delay is in game seconds; the state counts seconds scaled by both time scales.
    return state_->SetAnimation(track, name, loop, PictureDelay() * timeScale * state_->timeScale);
}

void SkeletonDisplay::ClearTrack(int track) {
    if (state_) state_->ClearTrack(track);
}

void SkeletonDisplay::ClearTracks() {
    if (state_) state_->ClearTracks();
}

std::vector<std::string> SkeletonDisplay::AnimationNames() const {
    return skeleton_ ? skeleton_->data().AnimationNames() : std::vector<std::string>{};
}

std::vector<std::string> SkeletonDisplay::SkinNames() const {
    return skeleton_ ? skeleton_->data().SkinNames() : std::vector<std::string>{};
}

const Animation* SkeletonDisplay::FindAnimation(std::string_view name) const {
    return skeleton_ ? skeleton_->data().FindAnimation(name) : nullptr;
}

void SkeletonDisplay::UpdateTime(float deltaSeconds) {
    if (state_) state_->Update(deltaSeconds * timeScale);
}

void SkeletonDisplay::ApplyPose() {
    if (!skeleton_) return;
    // The state needs no null check of its own because it is created and dropped together with the
    // skeleton.
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
}

void SkeletonDisplay::ResolveRegions(const SpriteRegistry* sprites) {
    if (regionsResolved_ || !skeleton_) return;
    // The first call settles the lookup, even one without a registry; a regionResolver assigned
    // later has no effect until Release.
    regionsResolved_ = true;
    if (regionResolver) regions_ = SkeletonRegions(skeleton_->data(), regionResolver);
    else if (sprites) regions_ = SkeletonRegions(skeleton_->data(), SpriteRegionResolver(*sprites));
    else regions_ = SkeletonRegions(skeleton_->data(), nullptr);
}

void SkeletonDisplay::AppendSkeletonTriangles(DrawList& list, const Affine2& skeletonToFrame, const ClipRect& clip,
                                              const Color& tint) {
    if (!skeleton_) return;
    if (!regionsResolved_) ResolveRegions(nullptr);
    AppendSkeleton(list, *skeleton_, regions_, skeletonToFrame, clip, tint);
}

RegionLookup SpriteRegionLookup(const SpriteRegistry& sprites) {
    // The lambda holds a reference, so the registry must outlive the returned function.
    return [&sprites](std::string_view region) { return sprites.Contains(region); };
}

RegionResolver SpriteRegionResolver(const SpriteRegistry& sprites) {
    return [&sprites](std::string_view region) -> std::optional<RegionTexture> {
        const Sprite* s = sprites.Find(region);
        if (!s) return std::nullopt;
        return RegionTexture{s->texture, s->uv};
    };
}

}  // namespace grooble

// One posed instance of shared skeleton data: bone transforms, slot attachments and colours, active skin.
// Owned by a skeleton display (SkeletonGraphic, SkeletonAnimation) or a tool; main thread.
// World space here means the skeleton's own space (y up, skeleton units); displays map it to the frame.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace grooble {

struct Bone {
    // Local pose relative to the parent bone (animations write these).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    Affine2 world;  // bone space -> skeleton space, valid after UpdateWorldTransform
};

struct Slot {
    int attachmentName = -1;                 // attachment name id, -1 = nothing shown
    const Attachment* attachment = nullptr;  // resolved through the active skin, then the default skin
    Color color;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }

    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }

    // The skin named `name`; when there is none, returns false with a message in `error` (if given)
    // and keeps the current skin.
    [[nodiscard]] bool SetSkin(std::string_view name, std::string* error = nullptr);
    // A skin of this skeleton's data, or null for the default skin alone. Every slot re-resolves its
    // current attachment name, so only slots whose attachment the skins differ on change.
    void SetSkin(const Skin* skin);
    const Skin* skin() const { return skin_; }

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();

    // Shows attachment name id `nameId` (-1 = nothing) in `slot`, looked up in the active skin, then the
    // default skin; a name neither skin has shows nothing.
    void SetAttachment(int slot, int nameId);
    const Attachment* FindAttachment(int slot, int nameId) const;

    // Computes every bone's world transform from the local poses; parents are listed before children.
    void UpdateWorldTransform();

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    const Skin* skin_ = nullptr;
};

}  // namespace grooble

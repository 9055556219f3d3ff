/*
 * Keeps the pose of one skeleton over shared, constant data. The setup, skin and attachment
 * methods write local bone values and slots; UpdateWorldTransform then turns the local values into
 * world matrices, so it must run after a bone change and before drawing. Each slot keeps its
 * attachment name id beside the resolved pointer, so a skin change can look the names up again.
 */
#include "engine/skeleton/Skeleton.h"

#include <cassert>

namespace grooble {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    assert(data_);
    // Both lists share their indices with the data's lists, so they get their size before the
    // setup pose is written through them.
    bones_.resize(data_->bones().size());
    slots_.resize(data_->slots().size());
    SetToSetupPose();
    UpdateWorldTransform();
}

bool Skeleton::SetSkin(std::string_view name, std::string* error) {
    const Skin* skin = data_->FindSkin(name);
    if (!skin) {
        if (error) *error = "Skeleton \"" + data_->name() + "\" has no skin named \"" + std::string(name) + "\"";
        return false;
    }
    SetSkin(skin);
    return true;
}

void Skeleton::SetSkin(const Skin* skin) {
    assert(!skin || (skin >= data_->skins().data() && skin < data_->skins().data() + data_->skins().size()));
    skin_ = skin;
    for (size_t i = 0; i < slots_.size(); ++i) SetAttachment(static_cast<int>(i), slots_[i].attachmentName);
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    const auto& setup = data_->bones();
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        b.x = setup[i].x;
        b.y = setup[i].y;
        b.rotation = setup[i].rotation;
        b.scaleX = setup[i].scaleX;
        b.scaleY = setup[i].scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    const auto& setup = data_->slots();
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].color = setup[i].color;
        SetAttachment(static_cast<int>(i), setup[i].attachment);
    }
}

const Attachment* Skeleton::FindAttachment(int slot, int nameId) const {
    if (nameId < 0) return nullptr;
    if (skin_) {
        if (const Attachment* a = skin_->Find(slot, nameId)) return a;
    }
    const Skin* def = data_->defaultSkin();
    // When the active skin is the default one, its lookup has already failed above and is not
    // repeated.
    return def && def != skin_ ? def->Find(slot, nameId) : nullptr;
}

void Skeleton::SetAttachment(int slot, int nameId) {
    Slot& s = slots_[slot];
    s.attachmentName = nameId;
    s.attachment = FindAttachment(slot, nameId);
}

void Skeleton::UpdateWorldTransform() {
    const auto& setup = data_->bones();
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        Affine2 local = Affine2::TRS({b.x, b.y}, b.rotation, {b.scaleX, b.scaleY});
        int parent = setup[i].parent;
        // A parent's lower index means its world matrix is already this pass's value, so one
        // forward pass is enough.
        b.world = parent < 0 ? local : bones_[parent].world * local;
    }
}

}  // namespace grooble

// Immutable skeleton data: bones, slots, skins with their attachments, and animations.
// Made once by SkeletonLoader and shared (std::shared_ptr<const SkeletonData>) by every display that
// shows the skeleton; nothing changes it after loading, so any thread may read it. Units: skeleton units,
// y up, degrees counter-clockwise, seconds.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace grooble {

struct BoneData {
    std::string name;
    int parent = -1;  // index of a bone listed earlier; -1 for the root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

struct SlotData {
    std::string name;
    int bone = 0;
    int attachment = -1;  // setup attachment name id (SkeletonData::AttachmentName), -1 = nothing shown
    Color color;
};

enum class AttachmentType { Region, Mesh };

// A textured shape in its bone's space. Region attachments are stored as a four-vertex mesh
// (corners top-left, top-right, bottom-right, bottom-left), so drawing has one path.
struct Attachment {
    std::string name;
    AttachmentType type = AttachmentType::Region;
    int region = 0;  // index into SkeletonData::Regions()
    Color color;
    std::vector<Vec2> vertices;       // bone space
    std::vector<Vec2> uvs;            // over the region, u to the right, v downwards, 0..1
    std::vector<uint32_t> triangles;  // indices into vertices
};

// Per slot, the attachments a skin offers, keyed by attachment name id.
class Skin {
public:
    struct Entry {
        int name;  // attachment name id
        Attachment attachment;
    };

    const std::string& name() const { return name_; }
    // The attachment the skin shows under `nameId` in `slot`, or null.
    const Attachment* Find(int slot, int nameId) const;
    // True when the skin has any attachment for `slot`.
    bool NamesSlot(int slot) const { return slot < static_cast<int>(slots_.size()) && !slots_[slot].empty(); }
    const std::vector<std::vector<Entry>>& slots() const { return slots_; }

private:
    friend class SkeletonLoader;
    std::string name_;
    std::vector<std::vector<Entry>> slots_;  // indexed by slot
};

enum class CurveType { Linear, Stepped, Bezier };

// The shape of one key interval: maps normalised time 0..1 to normalised value 0..1.
struct Curve {
    CurveType type = CurveType::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;  // Bezier control points; x in 0..1 keeps it a function
    float Apply(float x) const;
};

struct BoneKey {
    float time = 0;
    float x = 0, y = 0;  // rotate: degrees in x; translate: offset; scale: factors
    Curve curve;
};

enum class BoneProperty { Rotate, Translate, Scale };

struct BoneTimeline {
    int bone = 0;
    BoneProperty property = BoneProperty::Rotate;
    std::vector<BoneKey> keys;  // time ascending, at least one
};

struct AttachmentKey {
    float time = 0;
    int name = -1;  // attachment name id, -1 = nothing shown
};

struct SlotAttachmentTimeline {
    int slot = 0;
    std::vector<AttachmentKey> keys;
};

struct ColorKey {
    float time = 0;
    Color color;
    Curve curve;
};

struct SlotColorTimeline {
    int slot = 0;
    std::vector<ColorKey> keys;
};

struct Animation {
    std::string name;
    float duration = 0;  // seconds
    std::vector<BoneTimeline> bones;
    std::vector<SlotAttachmentTimeline> attachments;
    std::vector<SlotColorTimeline> colors;
};

class SkeletonData {
public:
    const std::string& name() const { return name_; }
    const std::string& atlas() const { return atlas_; }
    const std::string& source() const { return source_; }  // the file it came from, for messages

    const std::vector<BoneData>& bones() const { return bones_; }
    const std::vector<SlotData>& slots() const { return slots_; }
    const std::vector<Skin>& skins() const { return skins_; }                 // data order
    const std::vector<Animation>& animations() const { return animations_; }  // data order
    const std::vector<std::string>& regions() const { return regions_; }      // every image region used, once

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    const Skin* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;
    const Skin* defaultSkin() const { return defaultSkin_ < 0 ? nullptr : &skins_[defaultSkin_]; }

    std::vector<std::string> AnimationNames() const;
    std::vector<std::string> SkinNames() const;

    // Attachment names are interned so the pose never compares strings; -1 when unknown.
    int AttachmentNameId(std::string_view name) const;
    const std::string& AttachmentName(int id) const { return attachmentNames_[id]; }

private:
    friend class SkeletonLoader;
    std::string name_, atlas_, source_;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<Skin> skins_;
    std::vector<Animation> animations_;
    std::vector<std::string> regions_;
    std::vector<std::string> attachmentNames_;
    int defaultSkin_ = -1;
};

}  // namespace grooble

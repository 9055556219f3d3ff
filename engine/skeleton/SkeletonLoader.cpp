/*
 * Turns skeleton JSON into a SkeletonData, resolving names to indices and checking types and
 * ranges on the way. LoadFile reads the text and hands it to Parse, which lets a Parser walk the
 * JSON tree in the order bones, slots, skins, animations, because later sections look up names
 * that earlier ones stored. A failed check throws LoadError from wherever it happens. Parse
 * catches that, as well as the JSON library's own exceptions, logs one line and returns a result
 * without data. The SkeletonData reaches the caller only after the whole run has succeeded, so a
 * half-filled one is not handed out.
 */
#include "engine/skeleton/SkeletonLoader.h"
#include "engine/core/FileIO.h"
#include "engine/core/JsonRead.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/Log.h"

namespace grooble {

using nlohmann::json;

namespace {
// Thrown inside the parser only and turned into the one logged message at the boundary.
struct LoadError {
    std::string what;
};

// Built by appending: GCC 12 at -O3 gives a false -Wrestrict for "\"" + std::string(...).
std::string Q(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

// Gives -1 for a character that is not a hex digit, so callers must test the result before using
// it in arithmetic. Both cases are accepted: 'c' and 'C' give 12.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Working state of one parse. It holds references to the lookup and to the data being filled, so
// it must not outlive the Parse call that owns them.
struct SkeletonLoader::Parser {
    const RegionLookup& regionExists;
    SkeletonData& d;
    // Maps a name to its index in d.attachmentNames_. Slots, skins and animation keys share this
    // map, so one name has the same id in all three.
    std::unordered_map<std::string, int> attachmentIds;
    std::unordered_map<std::string, int> regionIds;

    // Does not return, so the code after a failed check can rely on the checked value.
    [[noreturn]] static void Fail(std::string msg) { throw LoadError{std::move(msg)}; }

    // A missing member and an explicit null both give def. def itself is not checked, which lets a
    // caller pass an impossible value to detect absence, as ParseAttachment does with -1 for
    // sizes.
    static float Num(const json& o, const char* key, float def, const std::string& where) {
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return def;
        // This test must come before the conversion, because the library's get<float> would also
        // accept a boolean and turn true into 1.
        if (!it->is_number()) Fail(where + ": \"" + key + "\" must be a number");
        return Finite(*it, where + ": \"" + key + "\"");
    }

    // A number beyond float's range would pose bones at infinity.
    static float Finite(const json& v, const std::string& what) {
        // 1e39 is a finite double but becomes infinity as a float, so the test has to look at the
        // converted value. The message dumps the original number.
        const float f = v.get<float>();
        if (!std::isfinite(f)) Fail(what + " is out of range (" + v.dump() + ")");
        return f;
    }

    // An optional text that is missing, null or empty comes back as an empty string, and callers
    // treat the three alike. The required flag rejects a missing or null member, not an empty
    // text.
    static std::string Str(const json& o, const char* key, const std::string& where, bool required) {
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) {
            if (required) Fail(where + ": missing \"" + key + "\"");
            return {};
        }
        if (!it->is_string()) Fail(where + ": \"" + key + "\" must be a text");
        return it->get<std::string>();
    }

    // A list member that may be absent; anything but a list is an error.
    static const json& List(const json& o, const char* key, const std::string& where) {
        // Static because a reference to it is returned; a local array would be gone before the
        // caller could loop over it.
        static const json empty = json::array();
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return empty;
        if (!it->is_array()) Fail(where + ": \"" + key + "\" must be a list");
        return *it;
    }

    // Same contract as List, for members that are keyed by name: absent or null reads as an empty
    // object, and another type fails.
    static const json& Object(const json& o, const char* key, const std::string& where) {
        static const json empty = json::object();
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return empty;
        if (!it->is_object()) Fail(where + ": \"" + key + "\" must be an object");
        return *it;
    }

    // Missing or empty text means white. "FF8000" gives 255, 128, 0 with alpha 255, and "FF800080"
    // gives the same color with alpha 128.
    static Color ParseColor(const json& o, const char* key, const std::string& where) {
        std::string hex = Str(o, key, where, false);
        if (hex.empty()) return Color::White();
        if (hex.size() != 8 && hex.size() != 6) Fail(where + ": \"" + key + "\" must be RRGGBBAA hex, not " + Q(hex));
        // The alpha entry starts at 255 because the six-digit form never writes v[3].
        uint8_t v[4] = {255, 255, 255, 255};
        // Each pair of digits fills one channel. For "80", hi is 8 and lo is 0, so the channel is
        // 8 * 16 + 0 = 128.
        for (size_t i = 0; i < hex.size() / 2; ++i) {
            int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) Fail(where + ": \"" + key + "\" must be RRGGBBAA hex, not " + Q(hex));
            v[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return Color::Rgb8(v[0], v[1], v[2], v[3]);
    }

    // A default-constructed Curve stands for linear: it is returned untouched when "curve" is
    // missing, null or "linear".
    static Curve ParseCurve(const json& key, const std::string& where) {
        Curve c;
        auto it = key.find("curve");
        if (it == key.end() || it->is_null()) return c;
        if (it->is_string()) {
            if (*it == "linear") return c;
            if (*it == "stepped") {
                c.type = CurveType::Stepped;
                return c;
            }
            Fail(where + ": unknown curve " + Q(it->get<std::string>()));
        }
        // The size is checked before the fixed indices 0 to 3 are read below.
        if (!it->is_array() || it->size() != 4)
            Fail(where + ": \"curve\" must be \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]");
        for (const json& v : *it)
            if (!v.is_number()) Fail(where + ": \"curve\" values must be numbers");
        c.type = CurveType::Bezier;
        c.cx1 = Finite((*it)[0], where + ": \"curve\"");
        // The y controls must be finite but have no other limit, so a curve may overshoot its end
        // values. Only the x controls are held to 0..1.
        c.cy1 = Finite((*it)[1], where + ": \"curve\"");
        c.cx2 = Finite((*it)[2], where + ": \"curve\"");
        c.cy2 = Finite((*it)[3], where + ": \"curve\"");
        // Outside 0..1 the curve could go back in time and have no single value.
        if (c.cx1 < 0 || c.cx1 > 1 || c.cx2 < 0 || c.cx2 > 1) Fail(where + ": Bezier x controls must lie in 0..1");
        return c;
    }

    // Returns the id of a name, adding it on first use. The candidate id is the list size before
    // the push, which is the place the new name will take: with two names stored, a third gets 2.
    // For a known name try_emplace changes nothing and the old id is returned.
    int InternAttachment(const std::string& name) {
        auto [it, added] = attachmentIds.try_emplace(name, static_cast<int>(d.attachmentNames_.size()));
        if (added) d.attachmentNames_.push_back(name);
        return it->second;
    }

    // Known names return before the lookup, so regionExists is asked once per distinct region,
    // however many attachments share it. An empty lookup function skips the check.
    int InternRegion(const std::string& name, const std::string& where) {
        auto found = regionIds.find(name);
        if (found != regionIds.end()) return found->second;
        if (regionExists && !regionExists(name)) Fail(where + ": unknown image region " + Q(name));
        // The id is taken before the push and is therefore the new element's index. After the push
        // the same index is size - 1.
        regionIds.emplace(name, static_cast<int>(d.regions_.size()));
        d.regions_.push_back(name);
        return static_cast<int>(d.regions_.size()) - 1;
    }

    // Missing sections read as empty. Slots, skins and animations may be absent, while ParseBones
    // rejects an empty list, so a file without bones fails.
    void Run(const json& root) {
        if (!root.is_object()) Fail("the top level must be an object");
        const json& head = Object(root, "skeleton", "skeleton");
        d.name_ = Str(head, "name", "skeleton", false);
        d.atlas_ = Str(head, "atlas", "skeleton", false);
        ParseBones(List(root, "bones", "top level"));
        ParseSlots(List(root, "slots", "top level"));
        ParseSkins(List(root, "skins", "top level"));
        ParseAnimations(List(root, "animations", "top level"));
    }

    // A parent is looked up among the bones stored so far, so its index is lower than its child's.
    // This also rules out cycles and a bone that names itself, since a bone is stored only after
    // its own checks.
    void ParseBones(const json& bones) {
        if (bones.empty()) Fail("no bones (the first bone is the root)");
        for (size_t i = 0; i < bones.size(); ++i) {
            const json& b = bones[i];
            // Messages use the list position until the name has been read, and the name from then
            // on.
            std::string at = "bones[" + std::to_string(i) + "]";
            if (!b.is_object()) Fail(at + " must be an object");
            BoneData bone;
            bone.name = Str(b, "name", at, true);
            std::string where = "bone " + Q(bone.name);
            // Must run before the push below, or the bone would find itself.
            if (d.FindBone(bone.name) >= 0) Fail("duplicate " + where);
            std::string parent = Str(b, "parent", where, false);
            if (i == 0 && !parent.empty()) Fail(where + ": the first bone is the root and has no parent");
            if (i > 0) {
                if (parent.empty()) Fail(where + " has no parent (only the first bone is the root)");
                bone.parent = d.FindBone(parent);
                if (bone.parent < 0)
                    Fail(where + " names unknown parent " + Q(parent) + " (parents come before their children)");
            }
            bone.x = Num(b, "x", 0, where);
            bone.y = Num(b, "y", 0, where);
            bone.rotation = Num(b, "rotation", 0, where);
            // Scales default to 1 and the other values to 0, so a bone that gives only names adds
            // no offset, turn or scaling.
            bone.scaleX = Num(b, "scaleX", 1, where);
            bone.scaleY = Num(b, "scaleY", 1, where);
            bone.length = Num(b, "length", 0, where);
            d.bones_.push_back(std::move(bone));
        }
    }

    void ParseSlots(const json& slots) {
        for (size_t i = 0; i < slots.size(); ++i) {
            const json& s = slots[i];
            std::string at = "slots[" + std::to_string(i) + "]";
            if (!s.is_object()) Fail(at + " must be an object");
            SlotData slot;
            slot.name = Str(s, "name", at, true);
            std::string where = "slot " + Q(slot.name);
            if (d.FindSlot(slot.name) >= 0) Fail("duplicate " + where);
            std::string bone = Str(s, "bone", where, true);
            // Bones are complete by now, so a slot may name any of them, whatever their order.
            slot.bone = d.FindBone(bone);
            if (slot.bone < 0) Fail(where + " names unknown bone " + Q(bone));
            std::string attachment = Str(s, "attachment", where, false);
            // The name gets an id even though skins are not parsed yet. A skin that defines the
            // attachment later interns the same name and gets the same id.
            if (!attachment.empty()) slot.attachment = InternAttachment(attachment);
            slot.color = ParseColor(s, "color", where);
            d.slots_.push_back(std::move(slot));
        }
    }

    void ParseSkins(const json& skins) {
        for (size_t i = 0; i < skins.size(); ++i) {
            const json& s = skins[i];
            std::string at = "skins[" + std::to_string(i) + "]";
            if (!s.is_object()) Fail(at + " must be an object");
            Skin skin;
            skin.name_ = Str(s, "name", at, true);
            std::string where = "skin " + Q(skin.name_);
            if (d.FindSkin(skin.name_)) Fail("duplicate " + where);
            // One list per slot, indexed by slot number. This needs the full slot list, and it
            // makes skin.slots_[slot] below valid for any index FindSlot returns.
            skin.slots_.resize(d.slots_.size());
            // items() keeps a reference to the object it walks, so Object has to return a
            // reference to a long-lived value; a returned copy could be destroyed before the
            // loop's first step.
            for (const auto& [slotName, attachments] : Object(s, "attachments", where).items()) {
                int slot = d.FindSlot(slotName);
                if (slot < 0) Fail(where + " names unknown slot " + Q(slotName));
                if (!attachments.is_object()) Fail(where + ", slot " + Q(slotName) + " must be an object");
                for (const auto& [name, a] : attachments.items()) {
                    std::string aw = where + ", slot " + Q(slotName) + ", attachment " + Q(name);
                    // Braced initializers run left to right, so the name has its id before the
                    // attachment is parsed.
                    skin.slots_[slot].push_back({InternAttachment(name), ParseAttachment(name, a, aw)});
                }
            }
            // Taken before the push, so the size is the index this skin is about to get. Without a
            // skin of this name defaultSkin_ keeps its initial value.
            if (skin.name_ == "default") d.defaultSkin_ = static_cast<int>(d.skins_.size());
            d.skins_.push_back(std::move(skin));
        }
    }

    // Builds both kinds of attachment into the same vertices, uvs and triangles. A missing type
    // means "region". The "region" member is required for a mesh too, since that is where its
    // image comes from.
    Attachment ParseAttachment(const std::string& name, const json& a, const std::string& where) {
        if (!a.is_object()) Fail(where + " must be an object");
        Attachment att;
        att.name = name;
        std::string type = Str(a, "type", where, false);
        att.region = InternRegion(Str(a, "region", where, true), where);
        att.color = ParseColor(a, "color", where);
        if (type.empty() || type == "region") {
            // The default -1 marks a missing size, so the test below rejects absent and negative
            // values together while 0 passes.
            float w = Num(a, "width", -1, where), h = Num(a, "height", -1, where);
            if (w < 0 || h < 0) Fail(where + ": a region needs \"width\" and \"height\" of 0 or more");
            // The offset, rotation and scale are applied to the corners here and are not kept in
            // the attachment.
            Affine2 m = Affine2::TRS({Num(a, "x", 0, where), Num(a, "y", 0, where)}, Num(a, "rotation", 0, where),
                                     {Num(a, "scaleX", 1, where), Num(a, "scaleY", 1, where)});
            // The corners are centred on the origin before the transform. A 4 by 2 region without
            // offset gives (-2, 1), (2, 1), (2, -1), (-2, -1).
            att.vertices = {m.Apply({-w / 2, h / 2}), m.Apply({w / 2, h / 2}), m.Apply({w / 2, -h / 2}),
                            m.Apply({-w / 2, -h / 2})};
            // Must keep the corner order used above: v is 0 at the corners with positive y and 1
            // at the others.
            att.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles that share the diagonal from corner 0 to corner 2.
            att.triangles = {0, 1, 2, 0, 2, 3};
        } else if (type == "mesh") {
            att.type = AttachmentType::Mesh;
            ParseMesh(a, where, att);
        } else {
            Fail(where + ": unknown attachment type " + Q(type));
        }
        return att;
    }

    // A missing list gives an empty vector rather than an error; ParseMesh rejects it through its
    // size checks.
    static std::vector<float> Numbers(const json& a, const char* key, const std::string& where) {
        const json& list = List(a, key, where);
        std::vector<float> out;
        for (const json& v : list) {
            if (!v.is_number()) Fail(where + ": \"" + key + "\" must hold numbers");
            out.push_back(Finite(v, where + ": \"" + key + "\""));
        }
        return out;
    }

    // Checks all three lists before copying, so the loops can index without bounds tests. Vertices
    // and uvs are flat pairs: six vertex numbers are three points and need six uv numbers.
    static void ParseMesh(const json& a, const std::string& where, Attachment& att) {
        std::vector<float> v = Numbers(a, "vertices", where), uv = Numbers(a, "uvs", where);
        std::vector<float> tri = Numbers(a, "triangles", where);
        if (v.size() < 6 || v.size() % 2 != 0) Fail(where + ": \"vertices\" must hold x, y pairs of 3 points or more");
        if (uv.size() != v.size()) Fail(where + ": \"uvs\" must hold one u, v pair per vertex");
        if (tri.empty() || tri.size() % 3 != 0) Fail(where + ": \"triangles\" must hold index triples");
        uint32_t count = static_cast<uint32_t>(v.size() / 2);
        for (size_t i = 0; i < count; ++i) {
            att.vertices.push_back({v[2 * i], v[2 * i + 1]});
            att.uvs.push_back({uv[2 * i], uv[2 * i + 1]});
        }
        for (float t : tri) {
            // The range tests come first because converting a negative or too large float to an
            // unsigned integer is undefined. The last test rejects fractions: 1.5 converts to 1,
            // which differs. With four vertices, 3 passes and 4 fails.
            if (t < 0 || t >= static_cast<float>(count) || t != static_cast<float>(static_cast<uint32_t>(t))) {
                Fail(where + ": triangle index " + std::to_string(t) + " is not a vertex index below " +
                     std::to_string(count));
            }
            att.triangles.push_back(static_cast<uint32_t>(t));
        }
    }

    // Bones and slots are named in the JSON but stored as indices, so both lists must be complete
    // before this runs.
    void ParseAnimations(const json& anims) {
        for (size_t i = 0; i < anims.size(); ++i) {
            const json& a = anims[i];
            std::string at = "animations[" + std::to_string(i) + "]";
            if (!a.is_object()) Fail(at + " must be an object");
            Animation anim;
            anim.name = Str(a, "name", at, true);
            std::string where = "animation " + Q(anim.name);
            if (d.FindAnimation(anim.name)) Fail("duplicate " + where);
            // The latest key time over all bone and slot timelines of this animation. EachKey
            // raises it through the reference passed down, so it must be declared outside both
            // loops.
            float lastKey = 0;
            for (const auto& [boneName, props] : Object(a, "bones", where).items()) {
                int bone = d.FindBone(boneName);
                if (bone < 0) Fail(where + " names unknown bone " + Q(boneName));
                std::string bw = where + ", bone " + Q(boneName);
                if (!props.is_object()) Fail(bw + " must be an object");
                for (const auto& [prop, keys] : props.items()) {
                    BoneTimeline tl;
                    tl.bone = bone;
                    if (prop == "rotate") tl.property = BoneProperty::Rotate;
                    else if (prop == "translate") tl.property = BoneProperty::Translate;
                    else if (prop == "scale") tl.property = BoneProperty::Scale;
                    else Fail(bw + ": unknown timeline " + Q(prop));
                    // tl.property has to be set before this call, because ParseBoneKeys picks the
                    // members and defaults from it.
                    ParseBoneKeys(keys, bw + ", " + prop, tl, lastKey);
                    // Empty timelines are dropped, so a stored timeline has at least one key. The
                    // slot timelines follow the same rule.
                    if (!tl.keys.empty()) anim.bones.push_back(std::move(tl));
                }
            }
            for (const auto& [slotName, props] : Object(a, "slots", where).items()) {
                int slot = d.FindSlot(slotName);
                if (slot < 0) Fail(where + " names unknown slot " + Q(slotName));
                std::string sw = where + ", slot " + Q(slotName);
                if (!props.is_object()) Fail(sw + " must be an object");
                for (const auto& [prop, keys] : props.items()) {
                    if (prop == "attachment") ParseAttachmentKeys(keys, sw + ", attachment", slot, anim, lastKey);
                    else if (prop == "color") ParseColorKeys(keys, sw + ", color", slot, anim, lastKey);
                    else Fail(sw + ": unknown timeline " + Q(prop));
                }
            }
            // Without "duration" the animation ends at its last key: keys up to 0.5 on one bone
            // and 1.2 on another give 1.2. A given value wins even when it is shorter than that.
            anim.duration = Num(a, "duration", lastKey, where);
            if (anim.duration < 0) Fail(where + ": \"duration\" must not be negative");
            d.animations_.push_back(std::move(anim));
        }
    }

    // Checks the key list and returns each key with its name for messages.
    template <typename F>
    static void EachKey(const json& keys, const std::string& where, float& lastKey, F&& f) {
        if (!keys.is_array()) Fail(where + " must be a list of keys");
        // Below any accepted time, so the first key passes the order test. Times 0, 0.5, 0.5 are
        // accepted, since equal times do not go back; 0.5 followed by 0.4 fails.
        float prev = -1;
        for (size_t k = 0; k < keys.size(); ++k) {
            std::string kw = where + " key " + std::to_string(k);
            if (!keys[k].is_object()) Fail(kw + " must be an object");
            // A missing time reads as 0, so it is accepted only while the keys before it are at 0
            // as well.
            float time = Num(keys[k], "time", 0, kw);
            if (time < 0 || time < prev) Fail(kw + ": \"time\" must not be negative or go back");
            prev = time;
            lastKey = std::max(lastKey, time);
            f(keys[k], time, kw);
        }
    }

    static void ParseBoneKeys(const json& keys, const std::string& where, BoneTimeline& tl, float& lastKey) {
        EachKey(keys, where, lastKey, [&](const json& k, float time, const std::string& kw) {
            BoneKey key;
            key.time = time;
            if (tl.property == BoneProperty::Rotate) {
                // Rotation has a single value, kept in x; y stays at its default.
                key.x = Num(k, "value", 0, kw);
            } else {
                // An axis left out means no change for that property: {"x": 2} becomes (2, 1) for
                // scale and (2, 0) for translate.
                float def = tl.property == BoneProperty::Scale ? 1.f : 0.f;
                key.x = Num(k, "x", def, kw);
                key.y = Num(k, "y", def, kw);
            }
            key.curve = ParseCurve(k, kw);
            tl.keys.push_back(key);
        });
    }

    // Not static like its neighbours, because it interns names into the shared table.
    void ParseAttachmentKeys(const json& keys, const std::string& where, int slot, Animation& anim, float& lastKey) {
        SlotAttachmentTimeline tl;
        tl.slot = slot;
        EachKey(keys, where, lastKey, [&](const json& k, float time, const std::string& kw) {
            std::string name = Str(k, "name", kw, false);
            // A missing, null or empty name becomes -1, which cannot clash with an interned name
            // because ids start at 0.
            tl.keys.push_back({time, name.empty() ? -1 : InternAttachment(name)});
        });
        if (!tl.keys.empty()) anim.attachments.push_back(std::move(tl));
    }

    static void ParseColorKeys(const json& keys, const std::string& where, int slot, Animation& anim, float& lastKey) {
        SlotColorTimeline tl;
        tl.slot = slot;
        EachKey(keys, where, lastKey, [&](const json& k, float time, const std::string& kw) {
            // A key without a color counts as white, as in ParseColor.
            tl.keys.push_back({time, ParseColor(k, "color", kw), ParseCurve(k, kw)});
        });
        if (!tl.keys.empty()) anim.colors.push_back(std::move(tl));
    }
};

// Reports failures through the result instead of throwing LoadError or a JSON exception. On
// failure data stays null and error holds the logged line.
SkeletonLoadResult SkeletonLoader::Parse(std::string_view text, std::string_view source, const RegionLookup& regions) {
    auto data = std::make_shared<SkeletonData>();
    data->source_ = std::string(source);
    SkeletonLoadResult result;
    try {
        JsonText parsed = ParseJsonText(text);
        // Thrown inside the try block so that broken JSON takes the same logging path as a failed
        // check.
        if (!parsed) throw LoadError{"bad JSON: " + parsed.error};
        // The initializers follow the member order: lookup, data, then the two empty id maps.
        Parser parser{regions, *data, {}, {}};
        parser.Run(parsed.value);
    } catch (const LoadError& e) {
        result.error = "Skeleton " + Q(source) + ": " + e.what;
        Log::Error(result.error);
        return result;
    } catch (const json::exception& e) {
        // A value the parser's own checks let through (a number out of a field's range):
        // still the one null result and log line, never an escaping exception.
        std::string what = e.what();
        // The library's messages start with a tag such as "[json.exception.type_error.302] ".
        // Cutting two characters past the match leaves the plain text; without a match the whole
        // message is used.
        const auto cut = what.find("] ");
        result.error = "Skeleton " + Q(source) + ": " + (cut == std::string::npos ? what : what.substr(cut + 2));
        Log::Error(result.error);
        return result;
    }
    // source_ is the path when the text came from LoadFile, so an unnamed skeleton goes by its
    // path.
    if (data->name_.empty()) data->name_ = data->source_;
    result.data = std::move(data);
    return result;
}

// An unreadable file is reported here, in the same form as a parse error, because there is no text
// to hand to Parse.
SkeletonLoadResult SkeletonLoader::LoadFile(const std::string& path, const RegionLookup& regions) {
    std::optional<std::string> text = ReadFileText(path);
    if (!text) {
        SkeletonLoadResult result;
        result.error = "Skeleton " + Q(path) + ": cannot read the file";
        Log::Error(result.error);
        return result;
    }
    return Parse(*text, path, regions);
}

}  // namespace grooble

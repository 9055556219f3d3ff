// A character's skeleton JSON: its rig's bones, slots and skins, idle and dances.
#include "tools/contentgen/Art.h"
#include "tools/contentgen/Dance.h"

#include <algorithm>

namespace grooble::contentgen {

using nlohmann::ordered_json;

// Flattens a character's rig into one JSON document that holds bones, slots, skins and animations.
// The rig is built once and its parts are walked twice, first for the slots and then for the
// attachments, so both use the same slot and attachment names. Keys keep the order they are
// inserted in.
ordered_json BuildSkeleton(const LevelSrc& level, const CharacterSrc& ch, const std::string& atlasName,
                           const std::vector<std::vector<NoteEvent>>& notes) {
    const CharacterRig rig = BuildRig(level, ch);
    ordered_json j;
    j["skeleton"] = {{"name", level.modeId + "_" + ch.id}, {"atlas", atlasName}};
    ordered_json bones = ordered_json::array();
    for (const RigBone& b : rig.bones) {
        ordered_json bj;
        bj["name"] = b.name;
        // A bone without a parent gets no parent key at all, rather than an empty one.
        if (!b.parent.empty()) bj["parent"] = b.parent;
        bj["x"] = b.x;
        bj["y"] = b.y;
        bj["length"] = b.length;
        bones.push_back(bj);
    }
    j["bones"] = bones;
    ordered_json slots = ordered_json::array();
    std::vector<std::string> seen;
    for (const RigPart& p : rig.parts) {
        // Several parts may share a slot: the first sets its bone and starting attachment, and
        // later ones only add attachments below.
        if (std::find(seen.begin(), seen.end(), p.slot) != seen.end()) continue;
        seen.push_back(p.slot);
        slots.push_back({{"name", p.slot}, {"bone", p.bone}, {"attachment", p.attachment}, {"color", "ffffffff"}});
    }
    j["slots"] = slots;
    ordered_json def = ordered_json::object(), skin = ordered_json::object();
    std::string skinName = ch.skinName;
    // Trims spaces and tabs at both ends; a blank name ends up empty, because npos + 1 wraps to 0.
    skinName.erase(0, skinName.find_first_not_of(" \t"));
    skinName.erase(skinName.find_last_not_of(" \t") + 1);
    for (const RigPart& p : rig.parts) {
        ordered_json att = {{"type", "region"}, {"region", p.sprite}, {"x", p.x},    {"y", p.y},
                            {"rotation", 0},    {"scaleX", 1},        {"scaleY", 1}, {"width", p.w},
                            {"height", p.h},    {"color", "ffffffff"}};
        // Shadow parts go into the default skin, apart from the character's named one.
        ordered_json& target = p.slot == "shadow" ? def : skin;
        target[p.slot][p.attachment] = att;
    }
    j["skins"] =
        ordered_json::array({{{"name", "default"}, {"attachments", def}}, {{"name", skinName}, {"attachments", skin}}});
    ordered_json anims = ordered_json::array();
    anims.push_back(IdleAnimation(level, ch));
    // Dance v plays to notes[v]; with fewer note lists than configs, the rest get an empty list.
    for (size_t v = 0; v < ch.animSoundConfig.size(); ++v)
        anims.push_back(
            DanceAnimation(level, ch, ch.animSoundConfig[v], v < notes.size() ? notes[v] : std::vector<NoteEvent>{}));
    j["animations"] = anims;
    return j;
}

}  // namespace grooble::contentgen

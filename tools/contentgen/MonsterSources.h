// Sources and checks of the Mix Monsters content: the parsed form of content/monsters.json
// (the wardrobe of skins per part type, the steps with their choices, the beats, the base
// monsters), the game tables written from it (monsters/mode.json, monsters/bases.json), and
// the checks of the naming ties between those tables, the part skeletons and the beat clips.
// The ties are checked on the built assets, not on the sources, so a fault anywhere between
// source and output is caught. Owned by tools/contentgen; single-threaded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {

// Parses "monsters.json" of the texts (absent: present = false). Throws ContentError naming
// the field when a member has the wrong type.
MonsterSources ParseMonsterSources(const SourceTexts& texts);

// Problems of the sources themselves (tempo grid, unknown instruments, patterns, families,
// styles, dances): '<asset>: <field>: <problem>'.
std::vector<std::string> CheckMonsterSources(const ContentSources& c);

// The drawing styles each worn part type knows, and the dances.
const std::map<std::string, std::vector<std::string>>& MonsterStyles();
const std::vector<std::string>& MonsterDances();

// Worn part types in the game's drawing order, back to front; every one with skins gets a
// skeleton "skeletons/monsters/<Type>.json".
const std::vector<std::string>& MonsterWornTypes();
std::string MonsterSkeletonPath(const std::string& type);
inline constexpr const char* kMonsterModePath = "monsters/mode.json";
inline constexpr const char* kMonsterBasesPath = "monsters/bases.json";

// The game's tables as written to the assets folder.
nlohmann::ordered_json BuildMonsterMode(const MonsterSources& m);
nlohmann::ordered_json BuildMonsterBases(const MonsterSources& m);

// Everything the naming ties reach, as it is (or will be) in the assets folder.
struct MonsterAssets {
    nlohmann::ordered_json mode;                              // monsters/mode.json
    nlohmann::ordered_json bases;                             // monsters/bases.json
    std::map<std::string, nlohmann::ordered_json> skeletons;  // asset path -> skeleton JSON
    std::set<std::string> clips;  // clip resource paths present, without extension ("Beats/BoomBap")
    double loopSeconds = 5.0;     // every beat animation lasts this long
};

// Every broken naming tie, one message each: '<asset>: <field>: <problem>'. `reservedKeys`
// are preference keys a choice name must not take (the fixed keys and the stage character ids,
// which share the unlock flags' key space).
std::vector<std::string> CheckMonsterTies(const MonsterAssets& a, const std::vector<std::string>& reservedKeys);

// The reserved keys of the content: FixedPreferenceKeys(), every stage character id and combo id.
std::vector<std::string> ReservedPreferenceKeys(const ContentSources& c);

// The authoring check of the steps against their skeletons: for step i, skeleton i (null for a
// step without one, the Music step) and each of its skins in data order without a choice of
// that name in the step: "Miss skin: <skin> on part <step label>".
std::vector<std::string> CheckSkinLines(const nlohmann::ordered_json& mode,
                                        const std::vector<const nlohmann::ordered_json*>& stepSkeletons);

// CheckSkinLines over an assets folder: reads monsters/mode.json and each step's skeleton.
// Throws ContentError when a file is missing or not JSON.
std::vector<std::string> CheckSkinInAssets(const std::string& assetsDir);

}  // namespace grooble::contentgen

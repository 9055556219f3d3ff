// Art of the Mix Monsters content: every skin of every worn part type drawn with cairo into
// the monster atlases, the part skeletons (one per type, one skin per source skin, "Idle" and
// two dances per beat timed to the beats' tempo), and the picker's frames and step markers.
// Every part skeleton is drawn in one shared frame: skeleton units, y up, origin at the
// monster's feet (docs/formats/monsters.md), so parts at the origin fit any body. Owned by
// tools/contentgen; single-threaded.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tools/contentgen/Art.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {

inline constexpr const char* kMonsterBodyAtlas = "monsters_body";
inline constexpr const char* kMonsterFaceAtlas = "monsters_face";
inline constexpr const char* kMonsterPartsAtlas = "monsters_parts";
// The atlas of a part type's sprites.
const char* MonsterAtlasOf(const std::string& type);

// Every skin's sprites of every part type: bodies (with arms and shadow) into `body`, eyes and
// mouths into `face`, ears, hair and accessories into `parts`.
void AddMonsterSprites(AtlasBuilder& body, AtlasBuilder& face, AtlasBuilder& parts, const MonsterSources& m);

// The picker's item frames, ad lock and step markers (names in docs/formats/monsters.md).
void AddMonsterUiSprites(AtlasBuilder& atlas, const MonsterSources& m);

// Skeleton JSON of one worn part type (skeleton.md): one skin per source skin, "Idle", and per
// beat "<beat>" and "<beat>2", each `m.music.timeReset` long with keys on the beats.
nlohmann::ordered_json BuildMonsterSkeleton(const MonsterSources& m, const std::string& type);

// A PNG sheet of every base monster as the picker's Body items show it, and every skin.
void WriteMonsterSheet(const MonsterSources& m, const std::string& path);

}  // namespace grooble::contentgen

// Art of the Mix Monsters content: every skin of every worn part type drawn with cairo into
// the monster atlases, the part skeletons (one per type, one skin per source skin, "Idle" and
// two dances per beat timed to the beats' tempo), and the picker's frames and step markers.
// Every part skeleton is drawn in one shared frame: skeleton units, y up, origin at the
// monster's feet (docs/formats/monsters.md), so parts at the origin fit any body. Owned by
// tools/contentgen; single-threaded.
#pragma once

#include <map>
#include <string>
#include <vector>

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

// The sprite of a beat's picker icon: "monster_beat_<beat>" (on) or "..._off" (greyed).
inline std::string MonsterBeatIcon(const std::string& beat, bool on) {
    return "monster_beat_" + beat + (on ? "" : "_off");
}

// The picker's item frames, ad lock, step markers and beat icons (names in docs/formats/monsters.md).
void AddMonsterUiSprites(AtlasBuilder& atlas, const MonsterSources& m);

// The notes each beat's dances are keyed from: "<beat>" from its pattern, "<beat>2" from its
// alternate pattern (or, without one, its pattern).
using BeatNotes = std::map<std::string, std::vector<NoteEvent>>;
BeatNotes MonsterBeatNotes(const ContentSources& c);

// Skeleton JSON of one worn part type (skeleton.md): one skin per source skin, "Idle", and per
// beat "<beat>" and "<beat>2", each `m.music.timeReset` long. Each dance moves on its own
// notes' hits (accents bigger, the lean turning each bar), in its beat's style ("<beat>2" in
// the next style of the list); mouths open on the notes (singers for each note's length,
// shaped by its syllable's vowel; others on the accents; an alternate answers with every other
// note or every hit). A beat without notes moves on the beats of the bar.
nlohmann::ordered_json BuildMonsterSkeleton(const MonsterSources& m, const std::string& type,
                                            const BeatNotes& notes = {});

// A PNG sheet of every base monster as the picker's Body items show it, and every skin.
void WriteMonsterSheet(const MonsterSources& m, const std::string& path);

}  // namespace grooble::contentgen

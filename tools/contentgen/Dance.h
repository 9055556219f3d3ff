// Dances of the stage's characters, keyed from the notes each one plays: a squash on each of
// its own hits, bigger moves on its accents, and a choreography drawn from a seed of its own,
// so no two characters of a level move alike, and a signature move with its prop (a drummer's
// strikes on its hits, a bassist's lean on its roots, a singer's reach through long notes).
// Also the calm breathing idle a muted performer
// shows. Animations are in the skeleton format; every dance lasts exactly the level's loop
// (timeReset) and ends in the pose it starts with. Owned by tools/contentgen; pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {

// One moment a character sounds: its notes starting together, folded into one loop.
struct Hit {
    double time = 0;      // seconds from the loop start, 0 <= time < loop length
    float velocity = 0;   // the loudest note of the moment
    bool accent = false;  // stands out from the character's other hits
};

// The hits of a loop `loopSeconds` long: notes closer than 30 ms merge; accents are the hits
// clearly louder than the character's usual hit, or, where every hit is as loud, the first
// hit of each bar (`barSeconds`).
std::vector<Hit> Hits(const std::vector<NoteEvent>& notes, double loopSeconds, double barSeconds);

// The dance of one variation (animation named v.animationName).
nlohmann::ordered_json DanceAnimation(const LevelSrc& level, const CharacterSrc& ch, const VariationSrc& v,
                                      const std::vector<NoteEvent>& notes);

// The routine a combo's members dance together while its bonus plays (animation
// ComboAnimationName): the same moves for every member, in the combo's move set, arms up on
// the phrase's accents; one loop long, ending in the pose it starts with.
nlohmann::ordered_json ComboDanceAnimation(const LevelSrc& level, const CharacterSrc& ch, const ComboSrc& combo,
                                           const std::vector<NoteEvent>& phraseNotes);
std::string ComboAnimationName(const ComboSrc& combo);

// "Idle": slow breaths off the beat, arms hanging, eyes dozing; reads as resting.
nlohmann::ordered_json IdleAnimation(const LevelSrc& level, const CharacterSrc& ch);

// A text that is equal for two animations exactly when their bones move the same (the name
// and the mouth and eyes left out, so a dance differs only by how it moves).
std::string DanceSignature(const nlohmann::ordered_json& animation);

// How differently two animations of one loop move: their bones' channels (rotation, position,
// scale) sampled 96 times over `loopSeconds`, the difference's size over the motions' own size.
// 0 for the same motion; about 0.3 for the same move at 75 %; 1.4 for unrelated moves of equal
// size. Below kAlikeDistance two dances read as one.
inline constexpr double kAlikeDistance = 0.45;
double PoseDistance(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b, double loopSeconds);

// The notes of each of a character's variations, as its clips play them (one list per
// variation, in animSoundConfig order). Sources must have passed the checks.
std::vector<std::vector<NoteEvent>> VariationNotes(const ContentSources& c, const LevelSrc& level,
                                                   const CharacterSrc& ch);

// One line per level for the generator's check: how many of its dances differ.
std::vector<std::string> DanceFigures(const ContentSources& c);

}  // namespace grooble::contentgen

// The melodic side of the pattern language: a level's harmony (key and chords), the tokens of a
// "notes" lane and the pitch each stands for, and the figures that tell whether a level's parts
// are written as songs (notes off the chord, phrases longer than a bar, second variations that
// are new, kicks that lock). One reading of the tokens for the sequencer (AudioSequence.cpp), the
// checks (Sources.cpp) and the check report. Owned by tools/contentgen; pure functions.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {

// Musical frame of a level: its key and its chords, one per bar.
struct Harmony {
    int tonic = 0;  // pitch class
    bool minor = false;
    std::vector<int> chordRoots;  // pitch class per bar
    std::vector<bool> chordMinor;
};

Harmony ParseHarmony(const LevelSrc& level);  // throws ContentError naming the level

// Pitch classes of the triad of bar `bar` (the progression cycled): root, third, fifth.
std::array<int, 3> ChordTones(const Harmony& h, int bar);

enum class NoteKind {
    Rest,        // "."
    Hold,        // "_": the sounding note one step longer (across a bar line too)
    Triad,       // "C": the bar's whole chord, voiced by voice-leading
    ChordTone,   // "cK": tone K of the bar's chord (0 root, 1 third, 2 fifth, 3 root an octave up)
    Pentatonic,  // "pK": degree K of the key's pentatonic scale
    Scale,       // "sK": degree K of the key's scale (0 tonic ... 6 seventh, 7 tonic an octave up)
};

struct NoteToken {
    NoteKind kind = NoteKind::Rest;
    int degree = 0;      // K; negative goes down
    int alter = 0;       // semitones: "+" raises, "-" lowers (chromatic approach notes)
    float velocity = 0;  // "!" 1.0, "?" 0.5; 0: the default
};

// The token of a notes lane, or nothing when the text is not of the language.
std::optional<NoteToken> ParseNoteToken(const std::string& text);

// MIDI pitch of a ChordTone, Pentatonic or Scale token in bar `bar`; `base` is the MIDI note
// of the instrument's octave (C of it).
int TokenPitch(const NoteToken& t, const Harmony& h, int bar, int base);

// The bar texts of a lane as a loop of `bars` bars plays them (the lane's bars cycled).
std::vector<std::string> PlayedBars(const LaneSrc& lane, int bars);

// Step of the first "_" that holds nothing (after a rest, or at the loop's start), counting
// steps from the start of the lane's first bar; -1 when every hold has a note to hold.
int FirstEmptyHold(const LaneSrc& lane);

// Whether a character plays melody (melodies and voices families, on a notes instrument).
bool IsMelodic(const ContentSources& c, const std::string& family, const std::string& instrument);

inline constexpr double kMinNonChordShare = 0.10;  // melodic notes off the chord, per level
inline constexpr double kMaxOneBarShare = 0.40;    // melodic variations repeating one bar
inline constexpr double kMinRhythmChange = 0.25;   // onset difference of a second variation
inline constexpr double kMinRegisterChange = 5;    // semitones, mean pitch of a second variation

struct MelodyFigures {
    int notes = 0;                    // melodic note onsets (whole triads left out)
    int nonChord = 0;                 // of them off the bar's triad: passing, neighbour and approach notes
    int variations = 0;               // melodic variations
    std::vector<std::string> oneBar;  // "id Sound_k" of the variations that repeat one bar
};
MelodyFigures LevelMelody(const ContentSources& c, const LevelSrc& l);

// How a second variation differs from the first: 1 - |A∩B| / |A∪B| of their onset steps over
// the loop (all lanes), and how far their mean pitch moves (semitones, notes lanes only).
struct VariationChange {
    double rhythm = 0;
    double registerShift = 0;
    bool isNew() const { return rhythm >= kMinRhythmChange || registerShift >= kMinRegisterChange; }
};
VariationChange CompareVariations(const LevelSrc& l, const PatternSrc& a, const PatternSrc& b,
                                  const InstrumentSrc& inst, int bars);

// Why `second` is no new figure after `first` (it keeps their rhythm and register), or "".
std::string SameFigure(const LevelSrc& l, const PatternSrc& first, const PatternSrc& second, const InstrumentSrc& inst,
                       int bars);

// Kick steps of a pattern over the loop (the "kick" lanes), for the Mix Beats stage's lock.
std::vector<int> KickSteps(const PatternSrc& p, int bars);
// The first step at which one set of kicks sits a sixteenth from a kick of the other that the
// other does not share (a flam), or -1 when they lock.
int FirstFlam(const std::vector<int>& a, const std::vector<int>& b, int loopSteps);

// The report's lines on a level's melodic writing (what `check` prints after its measures).
std::vector<std::string> MelodyReport(const ContentSources& c, const LevelSrc& l);
// The report's line on the monster beats' kicks: the steps they take and the flams among them.
std::string MonsterKickReport(const ContentSources& c);

}  // namespace grooble::contentgen

// Content sources of the generator: the parsed form of the text files in content/
// (stage settings, instruments, patterns, levels, playlist, sound effects) and the checks
// that refuse broken content. Owned by tools/contentgen; used by the generator and by
// tests on in-memory sources. Single-threaded.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace grooble::contentgen {

// A parse or check failure; the message names the asset and the field.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kSampleRate = 48000;
inline constexpr int kStepsPerSecond = 128;  // engine fixed step, 1/128 s

// How an instrument makes its sound.
enum class InstrumentKind { GmDrums, Gm, Voice, Fx };

// A SoundFont program sounding with an instrument's own (a thin sample gets a second one).
struct LayerSrc {
    std::string source;  // SoundFont name ("fluidr3", "musescore", ...)
    int bank = 0;
    int program = 0;
    double gain = 0;  // dB against the instrument's own program
};

struct InstrumentSrc {
    std::string name;
    InstrumentKind kind = InstrumentKind::Gm;
    int bank = 0;
    int program = 0;
    int octave = 4;                  // octave of chord tone 0 / pentatonic degree 0 (C4 = MIDI 60)
    std::string style;               // voice or effect style ("scat", "hum", "bubbles", ...)
    double release = 0.05;           // seconds of release after a note's length (own synthesis)
    double reverb = 0.15;            // wet amount 0..1
    double highpass = 0;             // Hz; 0: none (keeps pads and voices out of the bass's octaves)
    double dip = 0;                  // dB cut around 350 Hz, where a full stage piles up; 0: none
    std::string source = "fluidr3";  // SoundFont of `bank`/`program` (gm, gm_drums)
    std::vector<LayerSrc> layers;    // further programs sounding with it
    double loudness = 0;             // dB over (or under) its family's loudness target
};

// The SoundFonts an instrument may name, each a file of a Debian package, with its upstream
// and licence as docs/content.md lists them (a test holds the two together).
struct SoundSource {
    const char* name;
    const char* file;
    const char* package;
    const char* upstream;
    const char* licence;
};
const std::vector<SoundSource>& SoundSources();
// What the game's credits show (credits.json): "<upstream>, <licence>" once for every upstream
// whose licence asks for attribution (CC-BY and its variants), in table order.
std::vector<std::string> SoundCredits();

// One lane of a pattern: a drum name or "notes", with one text per bar (cycled).
struct LaneSrc {
    std::string name;
    std::vector<std::string> bars;
};

struct PatternSrc {
    std::string name;
    int steps = 16;  // steps per bar
    std::vector<LaneSrc> lanes;
    std::vector<std::string> syllables;  // voice patterns: cycled, one per note onset
};

struct VariationSrc {
    std::string animationName;  // "Sound_1", "Sound_2"
    std::string pattern;        // pattern name (the clip's music)
    int bars = 0;               // loop length in bars; 0 = the level's bars
    std::string dance;          // dance move set ("bounce", "sway", "jump", ...)
};

struct ArtSrc {
    std::string shape = "round";  // round, tall, wide, pear, square
    std::string color = "#ff8a3d";
    std::string accent = "#ffd23d";
    std::string eyes = "round";   // round, big, sleepy, visor, happy, cyclops, dots
    std::string mouth = "smile";  // smile, open, o, grin, fangs, teeth, tongue, cat
    std::string hat;              // cap, headphones, antenna, bow, crown, beanie, horns, mic,
                                  // ears_round, ears_cat, ears_bunny, ""
    std::string pattern;          // spots, stripes, belly, ""
    std::string brows;            // raised, angry, worried, ""
    std::string nose;             // dot, snout, ""
    bool cheeks = false;          // blush under the eyes
};

struct CharacterSrc {
    std::string id;
    std::string name;
    std::string family;  // beats, effects, melodies, voices
    std::string instrument;
    std::string iconOn;
    std::string iconOff;
    std::string skinName;
    bool isAds = false;
    double pan = 0;  // -1 hard left .. 1 hard right: the performer's place on the stage (and in previews)
    ArtSrc art;
    std::vector<VariationSrc> animSoundConfig;
};

// One voice of a bonus phrase: an instrument playing a pattern. Phrases are mono, like the
// loops, and sound from the stage's centre (the download budget has no room for stereo).
struct PhrasePartSrc {
    std::string instrument;
    std::string pattern;
};

// A secret combo of a level: 3 or 4 of its characters that, sounding together, start a bonus
// scene (backdrop, light, the members' routine) with a phrase layered over the stage.
struct ComboSrc {
    std::string id;                    // also its preference key, set once found
    std::string name;                  // shown when it plays
    std::vector<std::string> members;  // character ids of the level
    int loops = 1;                     // the phrase's length in loops of the level
    int bars = 0;                      // the phrase's length in bars; must make exactly `loops` loops
    std::vector<PhrasePartSrc> parts;
    std::string routine = "bounce";  // the members' shared dance move set
    std::string sky = "#ff7ad9";     // backdrop wash
    std::string light = "#fff1a8";   // beams and the pulsing light
};

struct LevelSrc {
    std::string file;  // source file, for messages
    std::string modeId;
    std::string title;
    std::string soundTheme;
    std::string iconSelectMode;
    bool isUsingForm2 = false;
    bool isActiveAds = false;
    double bpm = 120;
    int beatsPerBar = 4;
    int bars = 4;
    double timeReset = 8;
    std::string key = "C major";
    std::vector<std::string> chords;        // one per bar, cycled
    std::vector<std::string> bridgeChords;  // the menu tracks' second section; empty: none
    double swing = 0;                       // 0..0.5 of a step, delays off-beat steps
    std::string palette = "day";            // art theme of backgrounds and effects
    std::string themeInstrument;            // instrument of the theme pad; empty: no theme music
    std::vector<std::string> levelBackgroundMode;
    std::vector<CharacterSrc> levelItems;
    std::vector<ComboSrc> combos;
};

struct SectionSrc {
    int loops = 1;
    std::vector<std::string> characters;
    std::string fade;                       // "in", "out" or ""
    bool bridge = false;                    // played on the level's bridgeChords, each part on its other variation
    bool fill = false;                      // its last loop ends in a break: the beats play their busier variation,
                                            // melodies and effects drop out for the last bar
    int variation = 0;                      // 1-based variation every character plays here; 0: each alternates its own
    std::map<std::string, int> variations;  // character id -> its variation here (1-based), over `variation`
};

struct TrackSrc {
    std::string id;
    std::string name;
    std::string level;  // modeId
    std::vector<SectionSrc> sections;
};

struct SfxSrc {
    std::string name;
    std::string style;
    std::vector<int> notes;  // MIDI notes, played in turn
    double length = 0.3;     // seconds
};

// ---- Mix Monsters (content/monsters.json; parsed and checked in MonsterSources.h) ----

// One skin of a part type: its name (the choice's partName) and how it is drawn.
struct MonsterSkinSrc {
    std::string name;
    std::string style;  // drawing style of the part type ("googly", "cat", ...); Body: shape
    std::string color = "#ff8a3d";
    std::string accent = "#ffd23d";
    std::string pattern;  // Body only: belly, spots, stripes, ""
};

struct MonsterChoiceSrc {
    std::string partName;
    bool isActiveAds = false;
};

struct MonsterStepSrc {
    std::string type;   // part type name: Body, Eyes, Mouth, Ears, Hair, Acc, Head, Music
    std::string label;  // the marker's label
    std::vector<MonsterChoiceSrc> choices;
};

struct MonsterBeatSrc {
    std::string name;
    std::string role;    // informative: drums, bass, chords, lead, vocal, effects ...
    std::string family;  // loudness family: beats, melodies, voices, effects
    std::string instrument;
    std::string pattern;   // the clip Beats/<name>
    std::string pattern2;  // the alternate clip Beats/<name>_2; empty = none
    std::string dance;     // bounce, hop, sway, twist, wobble, groove, sing, pulse
};

struct MonsterBaseSrc {
    std::string animName;
    std::vector<std::pair<std::string, std::string>> parts;  // part type -> skin name
};

struct MonsterSources {
    bool present = false;  // content/monsters.json exists
    LevelSrc music;        // tempo, bars, loop, key and chords every beat shares (modeId "monsters")
    std::map<std::string, std::vector<MonsterSkinSrc>> parts;  // worn part type -> its skins
    std::vector<MonsterStepSrc> steps;
    std::vector<MonsterBeatSrc> beats;
    std::vector<MonsterBaseSrc> bases;
};

struct ContentSources {
    int stageBackgroundImages = 2;                 // background images the stage screen shows
    double wrapTail = 3.0;                         // seconds of rendered tail wrapped onto the loop start
    std::map<std::string, double> familyLoudness;  // LUFS target per family
    std::map<std::string, InstrumentSrc> instruments;
    std::map<std::string, PatternSrc> patterns;
    std::vector<LevelSrc> levels;
    std::vector<TrackSrc> playlist;
    std::vector<SfxSrc> sounds;
    MonsterSources monsters;
};

// Source files by name relative to content/ ("stage.json", "levels/a.json", ...) → text.
using SourceTexts = std::map<std::string, std::string>;

// Reads every *.json under dir (recursively) into texts, sorted by name.
SourceTexts ReadSourceDir(const std::string& dir);

// Parses the texts: "stage.json", "instruments.json", "patterns.json", "playlist.json",
// "sounds.json" and every "levels/*.json" (in name order). Throws ContentError naming the
// file and field when a file is not valid JSON or a field has the wrong type.
ContentSources ParseSources(const SourceTexts& texts);

// Every problem of the parsed content, one message each: '<asset>: <field>: <problem>'.
std::vector<std::string> CheckContent(const ContentSources& content);

// The fixed keys of the preference store that a character id must not take.
const std::vector<std::string>& FixedPreferenceKeys();

inline const std::vector<std::string>& Families() {
    static const std::vector<std::string> f = {"beats", "effects", "melodies", "voices"};
    return f;
}

// Whether the instrument plays drum lanes (named hits) rather than a "notes" lane.
inline bool IsLaneInstrument(const InstrumentSrc& i) {
    return i.kind == InstrumentKind::GmDrums || i.style == "beatbox" || i.style == "noisehits";
}

// Loop length of a variation in seconds: bars × beats per bar × 60 / bpm.
double LoopSeconds(const LevelSrc& level, int bars);

}  // namespace grooble::contentgen

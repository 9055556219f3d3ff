/*
 * Loads the generator's JSON content, fills one ContentSources from it and checks that its parts
 * fit together. ReadSourceDir maps relative paths to file texts, ParseSources turns that map into
 * structs, and CheckContent examines the finished result. Parsing throws ContentError at the first
 * missing required file, broken JSON or wrongly typed field, while checking gathers its findings
 * in a list so one run can report many. An absent optional member keeps its struct default, so
 * empty names, unknown references and wrong lengths show up in the check. The SoundFont table and
 * the preference keys are constant lists the checks compare against.
 */
#include "tools/contentgen/Sources.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "engine/core/JsonRead.h"
#include "tools/contentgen/MonsterSources.h"
#include "tools/contentgen/Notes.h"
#include "tools/contentgen/SourceFields.h"

namespace grooble::contentgen {
namespace {

using nlohmann::json;

using source_fields::Read;

// Fetches a container member for looping over. An absent member counts as empty, but a present
// scalar or null throws, which is stricter than Read, where null means absent. The result refers
// into `obj`, so `obj` must outlive the loop that uses it.
const json& Member(const json& obj, const char* field, const std::string& where) {
    // Static because the function returns a reference: a local empty array would be gone before
    // the caller's loop starts.
    static const json empty = json::array();
    auto it = obj.find(field);
    if (it == obj.end()) return empty;
    if (!it->is_array() && !it->is_object())
        throw ContentError(where + ": " + field + ": expected a list or an object");
    return *it;
}

// Looks a file up by its path relative to the content folder and parses it. A caller gets a JSON
// object back or an exception, so it can go straight to reading members.
json ParseText(const SourceTexts& texts, const std::string& file, bool required) {
    auto it = texts.find(file);
    if (it == texts.end()) {
        // An optional file that is absent reads as an empty object; Member and items() then yield
        // nothing and the caller's loops simply do not run.
        if (required) throw ContentError(file + ": missing source file");
        return json::object();
    }
    JsonText parsed = ParseJsonText(it->second);
    if (!parsed) throw ContentError(file + ": not valid JSON: " + parsed.error);
    if (!parsed.value.is_object()) throw ContentError(file + ": top level must be an object");
    // The value is a member of `parsed`, which a plain return would copy; the move hands over the
    // whole tree instead.
    return std::move(parsed.value);
}

}  // namespace

// The SoundFonts an instrument or layer may name in its `source`. The first column is that name,
// which KnownSource compares exactly, so renaming an entry makes CheckContent reject the
// instruments still using the old name.
const std::vector<SoundSource>& SoundSources() {
    static constexpr const char* kAvl = "AVL Drumkits, Glen MacArthur (packaged with Robin Gareus's avldrums.lv2)";
    static const std::vector<SoundSource> sources = {
        {"fluidr3", "/usr/share/sounds/sf2/FluidR3_GM.sf2", "fluid-soundfont-gm", "Fluid (R3) GM SoundFont, Frank Wen",
         "MIT"},
        {"musescore", "/usr/share/sounds/sf3/MuseScore_General_Full.sf3", "musescore-general-soundfont",
         "MuseScore_General HQ, S. Christian Collins (from Fluid R3 Mono, Michael Cowgill)",
         "MIT; parts CC0 (MuseScore Drumline, VSCO 2 strings, VCSL cymbals) and public domain (Splendid Grand piano)"},
        {"avl_black_pearl", "/usr/share/sounds/sf2/Black_Pearl_4_LV2.sf2", "avldrums.lv2-soundfont", kAvl,
         "CC-BY-SA-3.0"},
        {"avl_red_zeppelin", "/usr/share/sounds/sf2/Red_Zeppelin_4_LV2.sf2", "avldrums.lv2-soundfont", kAvl,
         "CC-BY-SA-3.0"},
    };
    return sources;
}

// Builds the credit lines from the table's attribution licences. Both drum kits share one upstream
// text and one licence, so they give the same line and it is listed once.
std::vector<std::string> SoundCredits() {
    std::vector<std::string> credits;
    for (const SoundSource& s : SoundSources()) {
        // A prefix test, so CC-BY-SA-3.0 matches as well as plain CC-BY. Licences starting with
        // MIT are passed over, including the one that mentions CC0 parts further on.
        if (std::string_view(s.licence).substr(0, 5) != "CC-BY") continue;
        std::string line = std::string(s.upstream) + ", " + s.licence;
        if (std::find(credits.begin(), credits.end(), line) == credits.end()) credits.push_back(std::move(line));
    }
    return credits;
}

namespace {

bool KnownSource(const std::string& name) {
    for (const SoundSource& s : SoundSources())
        if (name == s.name) return true;
    return false;
}

// Maps the JSON type name to the enum by exact match. An unknown name throws here, during parsing,
// since there is no kind that could stand for it; a new kind needs its own line.
InstrumentKind ParseKind(const std::string& s, const std::string& where) {
    if (s == "gm_drums") return InstrumentKind::GmDrums;
    if (s == "gm") return InstrumentKind::Gm;
    if (s == "voice") return InstrumentKind::Voice;
    if (s == "fx") return InstrumentKind::Fx;
    throw ContentError(where + ": type: unknown instrument type \"" + s + "\"");
}

// Each art field is optional and keeps the ArtSrc default when absent. Values get a type check
// here and nothing more.
ArtSrc ParseArt(const json& j, const std::string& where) {
    ArtSrc a;
    Read(j, "shape", a.shape, where);
    Read(j, "color", a.color, where);
    Read(j, "accent", a.accent, where);
    Read(j, "eyes", a.eyes, where);
    Read(j, "mouth", a.mouth, where);
    Read(j, "hat", a.hat, where);
    Read(j, "pattern", a.pattern, where);
    Read(j, "brows", a.brows, where);
    Read(j, "nose", a.nose, where);
    Read(j, "cheeks", a.cheeks, where);
    return a;
}

// Builds one level from its file. Only field types and the pan range are enforced here; whether
// ids, instruments and patterns exist is left to CheckContent, which has all the files at hand.
LevelSrc ParseLevel(const std::string& file, const json& j) {
    LevelSrc l;
    l.file = file;
    const std::string where = file;
    // modeId is read first because the later messages name the level by it. Until it is known, an
    // error can only name the file.
    Read(j, "modeId", l.modeId, where);
    const std::string lw = "level \"" + l.modeId + "\"";
    Read(j, "title", l.title, lw);
    Read(j, "soundTheme", l.soundTheme, lw);
    Read(j, "iconSelectMode", l.iconSelectMode, lw);
    Read(j, "isUsingForm2", l.isUsingForm2, lw);
    Read(j, "isActiveAds", l.isActiveAds, lw);
    Read(j, "bpm", l.bpm, lw);
    Read(j, "beatsPerBar", l.beatsPerBar, lw);
    Read(j, "bars", l.bars, lw);
    Read(j, "timeReset", l.timeReset, lw);
    Read(j, "key", l.key, lw);
    Read(j, "chords", l.chords, lw);
    Read(j, "bridgeChords", l.bridgeChords, lw);
    Read(j, "swing", l.swing, lw);
    Read(j, "palette", l.palette, lw);
    Read(j, "themeInstrument", l.themeInstrument, lw);
    Read(j, "levelBackgroundMode", l.levelBackgroundMode, lw);
    for (const json& ij : Member(j, "levelItems", lw)) {
        CharacterSrc c;
        Read(ij, "id", c.id, lw + " levelItems");
        // Same order as for the level: the id is read before the other fields so that their errors
        // can name the item.
        const std::string cw = lw + " item \"" + c.id + "\"";
        Read(ij, "name", c.name, cw);
        Read(ij, "family", c.family, cw);
        Read(ij, "instrument", c.instrument, cw);
        Read(ij, "iconOn", c.iconOn, cw);
        Read(ij, "iconOff", c.iconOff, cw);
        Read(ij, "skinName", c.skinName, cw);
        Read(ij, "isAds", c.isAds, cw);
        Read(ij, "pan", c.pan, cw);
        // Both ends are allowed. Writing the test as a negated range means that a value which
        // fails every comparison, such as NaN, is refused too.
        if (!(c.pan >= -1 && c.pan <= 1)) throw ContentError(cw + ": pan: must be between -1 and 1");
        // The contains test must come first: operator[] on a const json requires the key to exist.
        if (ij.contains("art")) c.art = ParseArt(ij["art"], cw + " art");
        for (const json& vj : Member(ij, "animSoundConfig", cw)) {
            VariationSrc v;
            Read(vj, "animationName", v.animationName, cw + " animSoundConfig");
            // The JSON key is "sound" but the value is the name of a pattern. CheckContent
            // therefore reports problems with this field under ".sound" and looks the name up in
            // the patterns.
            Read(vj, "sound", v.pattern, cw + " animSoundConfig");
            Read(vj, "bars", v.bars, cw + " animSoundConfig");
            Read(vj, "dance", v.dance, cw + " animSoundConfig");
            c.animSoundConfig.push_back(v);
        }
        l.levelItems.push_back(std::move(c));
    }
    for (const json& cj : Member(j, "combos", lw)) {
        ComboSrc k;
        Read(cj, "id", k.id, lw + " combos");
        const std::string kw = lw + " combo \"" + k.id + "\"";
        Read(cj, "name", k.name, kw);
        Read(cj, "members", k.members, kw);
        Read(cj, "loops", k.loops, kw);
        Read(cj, "bars", k.bars, kw);
        Read(cj, "routine", k.routine, kw);
        Read(cj, "sky", k.sky, kw);
        Read(cj, "light", k.light, kw);
        for (const json& pj : Member(cj, "parts", kw)) {
            PhrasePartSrc part;
            Read(pj, "instrument", part.instrument, kw + " parts");
            // As with a variation, "sound" holds a pattern name, resolved later against the
            // pattern table.
            Read(pj, "sound", part.pattern, kw + " parts");
            k.parts.push_back(std::move(part));
        }
        l.combos.push_back(std::move(k));
    }
    return l;
}

}  // namespace

// Reads the folder tree into memory without parsing it, so ParseSources works on texts alone and
// does not touch the disk.
SourceTexts ReadSourceDir(const std::string& dir) {
    namespace fs = std::filesystem;
    SourceTexts texts;
    if (!fs::is_directory(dir)) throw ContentError(dir + ": content folder not found");
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        // Binary mode keeps the bytes as they are on disk, with no newline translation on
        // platforms that do it.
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // generic_string puts forward slashes in the key on every platform. ParseSources relies on
        // that when it looks for the "levels/" prefix.
        texts[fs::relative(e.path(), dir).generic_string()] = ss.str();
    }
    return texts;
}

// Fills the structs file by file. The stage, instrument and pattern files are required, the
// playlist and sounds files are optional, and whatever lies under levels/ becomes a level. The
// sections do not depend on each other's results, since cross-references stay plain names until
// CheckContent resolves them.
ContentSources ParseSources(const SourceTexts& texts) {
    ContentSources c;
    const json stage = ParseText(texts, "stage.json", true);
    Read(stage, "stageBackgroundImages", c.stageBackgroundImages, "stage.json");
    Read(stage, "wrapTail", c.wrapTail, "stage.json");
    Read(stage, "familyLoudness", c.familyLoudness, "stage.json");

    const json inst = ParseText(texts, "instruments.json", true);
    for (const auto& [name, ij] : inst.items()) {
        const std::string w = "instrument \"" + name + "\"";
        InstrumentSrc i;
        i.name = name;
        // An instrument without a type is a plain "gm" one; the default goes through ParseKind
        // like a written value.
        std::string type = "gm";
        Read(ij, "type", type, w);
        i.kind = ParseKind(type, w);
        Read(ij, "bank", i.bank, w);
        Read(ij, "program", i.program, w);
        Read(ij, "octave", i.octave, w);
        Read(ij, "style", i.style, w);
        Read(ij, "release", i.release, w);
        Read(ij, "reverb", i.reverb, w);
        Read(ij, "highpass", i.highpass, w);
        Read(ij, "dip", i.dip, w);
        Read(ij, "source", i.source, w);
        Read(ij, "loudness", i.loudness, w);
        for (const json& lj : Member(ij, "layers", w)) {
            LayerSrc layer;
            // A layer starts with its instrument's SoundFont and overrides it only if it names its
            // own. This needs i.source to have been read already, so the layers loop has to stay
            // below that Read.
            layer.source = i.source;
            Read(lj, "source", layer.source, w + ": layers");
            Read(lj, "bank", layer.bank, w + ": layers");
            Read(lj, "program", layer.program, w + ": layers");
            Read(lj, "gain", layer.gain, w + ": layers");
            i.layers.push_back(layer);
        }
        c.instruments[name] = i;
    }

    const json pats = ParseText(texts, "patterns.json", true);
    for (const auto& [name, pj] : pats.items()) {
        const std::string w = "pattern \"" + name + "\"";
        PatternSrc p;
        p.name = name;
        Read(pj, "steps", p.steps, w);
        Read(pj, "syllables", p.syllables, w);
        for (const auto& [lane, bars] : Member(pj, "lanes", w).items()) {
            LaneSrc l;
            l.name = lane;
            // A lane may be a single string or a list of strings. "x . x ." gives one bar, while
            // ["x . x .", "x x . ."] gives a phrase of two bars.
            if (bars.is_string()) {
                l.bars.push_back(bars.get<std::string>());
            } else {
                // Going through Read again, with the lane name as the field, gives a wrongly typed
                // lane an error that names the pattern and the lane. The lookup is valid because
                // this loop only runs when "lanes" exists.
                Read(pj["lanes"], lane.c_str(), l.bars, w + " lanes");
            }
            p.lanes.push_back(std::move(l));
        }
        c.patterns[name] = std::move(p);
    }

    for (const auto& [file, text] : texts) {
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "levels/a.json" is taken and "old/levels/a.json" is not.
        if (file.rfind("levels/", 0) != 0) continue;
        c.levels.push_back(ParseLevel(file, ParseText(texts, file, true)));
    }

    const json pl = ParseText(texts, "playlist.json", false);
    // With no playlist file `pl` is an empty object, and the playlist stays empty without an
    // error.
    for (const json& tj : Member(pl, "dataSounds", "playlist.json")) {
        TrackSrc t;
        Read(tj, "id", t.id, "playlist.json dataSounds");
        const std::string w = "playlist track \"" + t.id + "\"";
        Read(tj, "name", t.name, w);
        Read(tj, "level", t.level, w);
        for (const json& sj : Member(tj, "sections", w)) {
            SectionSrc s;
            Read(sj, "loops", s.loops, w + " sections");
            Read(sj, "characters", s.characters, w + " sections");
            Read(sj, "fade", s.fade, w + " sections");
            Read(sj, "bridge", s.bridge, w + " sections");
            Read(sj, "fill", s.fill, w + " sections");
            Read(sj, "variation", s.variation, w + " sections");
            Read(sj, "variations", s.variations, w + " sections");
            t.sections.push_back(std::move(s));
        }
        c.playlist.push_back(std::move(t));
    }

    const json sj = ParseText(texts, "sounds.json", false);
    for (const auto& [name, s] : sj.items()) {
        SfxSrc x;
        x.name = name;
        const std::string w = "sound \"" + name + "\"";
        Read(s, "style", x.style, w);
        Read(s, "notes", x.notes, w);
        Read(s, "length", x.length, w);
        c.sounds.push_back(std::move(x));
    }
    // The monster parser gets the whole text map and picks what it needs from it.
    c.monsters = ParseMonsterSources(texts);
    return c;
}

// Preference keys that content ids must not equal. CheckContent compares both character ids and
// combo ids with this list, so a key added here becomes forbidden as an id at once.
const std::vector<std::string>& FixedPreferenceKeys() {
    static const std::vector<std::string> keys = {"DataMixMonsters", "IsOnMusic",        "IsOnSFX",
                                                  "IsOnVibrate",     "TimeToOpenRating", "AudioLatencyMs"};
    return keys;
}

// Length in seconds of `bars` bars at the level's tempo. 4 bars of 4 beats at 120 bpm are 16
// beats, 16 * 60 / 120 = 8 s. The 60.0 keeps the division in floating point. A bpm of zero is not
// caught here; CheckContent reports it separately.
double LoopSeconds(const LevelSrc& level, int bars) { return bars * level.beatsPerBar * 60.0 / level.bpm; }

namespace {

// Whether a token is of the pattern language: hits on drum lanes, notes on the notes lane.
bool ValidToken(const std::string& t, bool drums) {
    // A drum lane knows these five one-character tokens, and case matters: "x" and "X" are
    // different tokens. On the notes lane ParseNoteToken decides.
    if (drums) return t == "." || t == "_" || t == "x" || t == "X" || t == "o";
    return ParseNoteToken(t).has_value();
}

// What a pattern plays, whatever its name: steps, lanes and their bars, spacing normalised.
std::string PatternFigure(const PatternSrc& p) {
    // The step count leads the text, so the same tokens on another grid do not compare equal. A
    // pattern of 2 steps with lane kick and bar "x   ." becomes "2/kick:x . |".
    std::string f = std::to_string(p.steps);
    std::vector<std::string> lanes;
    for (const LaneSrc& l : p.lanes) {
        std::string lane = l.name + ":";
        for (const std::string& bar : l.bars) {
            std::istringstream in(bar);
            for (std::string t; in >> t;) lane += t + " ";
            // The bar mark keeps phrases apart: a bar written once and the same bar written twice
            // give different texts.
            lane += "|";
        }
        lanes.push_back(lane);
    }
    // Sorting makes the order in which the lanes are stored irrelevant to the comparison.
    std::sort(lanes.begin(), lanes.end());
    for (const std::string& l : lanes) f += "/" + l;
    return f;
}

// Why a later variation is no new figure after the first one, or "".
std::string NotANewVariation(const ContentSources& c, const LevelSrc& l, const VariationSrc& first,
                             const VariationSrc& var, const InstrumentSrc& inst, int bars) {
    auto p0 = c.patterns.find(first.pattern), p = c.patterns.find(var.pattern);
    // An unknown pattern gives no reason here, because CheckContent reports it at the variation
    // that names it.
    if (p0 == c.patterns.end() || p == c.patterns.end()) return "";
    // The same name needs no comparison of notes. Different names go on to SameFigure, which takes
    // the level, the instrument and the bar count into account.
    if (first.pattern == var.pattern) return "plays the pattern of " + first.animationName + " again";
    return SameFigure(l, p0->second, p->second, inst, bars);
}

// A level's melodic writing against the floors of a song: notes off the chord, phrases.
std::vector<std::string> MelodyProblems(const MelodyFigures& m) {
    std::vector<std::string> out;
    // Both limits are shares of a total, and hitting one exactly passes. The percentages in the
    // messages are written out as text, so they have to be edited together with the constants.
    if (m.notes > 0 && m.nonChord < kMinNonChordShare * m.notes)
        out.push_back("melodic notes off the chord " + std::to_string(m.nonChord) + " of " + std::to_string(m.notes) +
                      ", at least 10 %: write passing and neighbour notes, suspensions and approaches");
    if (m.variations > 0 && m.oneBar.size() > kMaxOneBarShare * m.variations)
        out.push_back(std::to_string(m.oneBar.size()) + " of " + std::to_string(m.variations) +
                      " melodic variations repeat one bar, at most 40 %: write 2- and 4-bar phrases");
    return out;
}

// Counts the steps of a bar as tokens separated by any whitespace, so extra spaces used to align
// bars do not matter: "x .  x ." has 4.
int CountTokens(const std::string& bar) {
    std::istringstream in(bar);
    int n = 0;
    std::string t;
    while (in >> t) ++n;
    return n;
}

}  // namespace

// Checks the parsed content as a whole and returns one line per finding; an empty list means
// nothing was found. Since a finding does not stop the run, later checks meet values already
// reported as bad and must guard against them, for example a step count of 0 or an instrument that
// does not exist.
std::vector<std::string> CheckContent(const ContentSources& c) {
    std::vector<std::string> errors;
    auto err = [&](const std::string& asset, const std::string& field, const std::string& what) {
        errors.push_back(asset + ": " + field + ": " + what);
    };

    // The family table is compared both ways: first for names that are not families, then for
    // families without a target.
    for (const auto& [name, f] : c.familyLoudness)
        if (std::find(Families().begin(), Families().end(), name) == Families().end())
            err("stage.json", "familyLoudness." + name, "unknown family");
    for (const std::string& f : Families())
        if (!c.familyLoudness.count(f)) err("stage.json", "familyLoudness." + f, "missing loudness target");

    for (const auto& [name, i] : c.instruments) {
        const std::string a = "instrument \"" + name + "\"";
        // Only these two kinds may have layers. The source name is checked for the other kinds as
        // well.
        const bool sampled = i.kind == InstrumentKind::Gm || i.kind == InstrumentKind::GmDrums;
        if (!KnownSource(i.source)) err(a, "source", "unknown SoundFont \"" + i.source + "\"");
        if (!sampled && !i.layers.empty()) err(a, "layers", "only SoundFont instruments have layers");
        for (size_t k = 0; k < i.layers.size(); ++k)
            if (!KnownSource(i.layers[k].source))
                err(a, "layers[" + std::to_string(k) + "].source", "unknown SoundFont \"" + i.layers[k].source + "\"");
        if (std::fabs(i.loudness) > 12) err(a, "loudness", "more than 12 dB from its family's target");
    }

    for (const auto& [name, p] : c.patterns) {
        const std::string a = "pattern \"" + name + "\"";
        if (p.steps <= 0 || p.steps > 64) err(a, "steps", "must be 1 to 64");
        if (p.lanes.empty()) err(a, "lanes", "pattern has no lanes");
        for (const LaneSrc& l : p.lanes) {
            // The lane name alone decides the token set: "notes" holds notes, and every other name
            // is a drum lane.
            const bool drums = l.name != "notes";
            for (size_t b = 0; b < l.bars.size(); ++b) {
                const std::string field = "lanes." + l.name + "[" + std::to_string(b) + "]";
                if (CountTokens(l.bars[b]) != p.steps)
                    err(a, field,
                        std::to_string(CountTokens(l.bars[b])) + " steps, expected " + std::to_string(p.steps));
                // One unknown token is enough to report the bar; the break keeps a garbled bar
                // from filling the list.
                std::istringstream in(l.bars[b]);
                std::string t;
                while (in >> t)
                    if (!ValidToken(t, drums)) {
                        err(a, field, "unknown token \"" + t + "\"");
                        break;
                    }
            }
            // The hold's position is split into bar and step by the step count: position 18 with
            // 16 steps is bar 1, step 2, both counted from 0. A negative result means there is
            // none. max(1, ...) avoids dividing by zero, as a pattern with 0 steps is reported
            // above but still gets here.
            if (const int at = FirstEmptyHold(l); at >= 0)
                err(a, "lanes." + l.name + "[" + std::to_string(at / std::max(1, p.steps)) + "]",
                    "\"_\" at step " + std::to_string(at % std::max(1, p.steps)) +
                        " holds nothing (a rest or the loop's start before it)");
        }
    }

    // These five containers live outside the level loop because their rules span all levels: mode
    // ids, combo ids, sprite names and figures must not be shared between levels.
    std::set<std::string> modeIds;
    std::set<std::string> comboIds;
    std::set<std::string> spriteNames;
    std::map<std::string, std::string> patternOwner;  // pattern -> the level (or monsters.json) playing it
    std::map<std::string, std::pair<std::string, std::string>> figureOwner;  // notes -> pattern, owner
    // Registers a pattern for an owner and returns the complaint, or "" if there is none. The
    // first owner to claim a pattern keeps it and may use it again; a different owner gets the
    // complaint. Who counts as first depends on the order of the calls, levels before monsters.
    auto claim = [&](const std::string& pattern, const std::string& owner) -> std::string {
        // try_emplace leaves an existing entry alone, so `it->second` is still the first owner
        // when a second one comes along.
        auto [it, fresh] = patternOwner.try_emplace(pattern, owner);
        if (!fresh && it->second != owner)
            return "pattern \"" + pattern + "\" is also played in " + it->second +
                   ": each level writes its own figures";
        // A copy under another name is the same figure too.
        auto p = c.patterns.find(pattern);
        // Without the pattern there are no notes to compare, and the missing name is reported by
        // the checks around the call.
        if (p == c.patterns.end()) return "";
        // The key is what the pattern plays, the value its first name and owner. If "a" of one
        // level and "b" of another have equal figures, "b" is reported as playing the notes of
        // "a".
        auto [f, first] = figureOwner.try_emplace(PatternFigure(p->second), pattern, owner);
        if (first || f->second.second == owner) return "";
        return "pattern \"" + pattern + "\" plays the notes of pattern \"" + f->second.first + "\" of " +
               f->second.second + ": each level writes its own figures";
    };
    for (const LevelSrc& l : c.levels) {
        const std::string a = "level \"" + l.modeId + "\" (" + l.file + ")";
        if (l.modeId.empty()) err(a, "modeId", "empty");
        try {
            // Called only for its exceptions; the result is dropped. The message goes into the
            // list as it is, without the asset and field that err would put in front, and the
            // other checks of the level still run.
            ParseHarmony(l);
        } catch (const ContentError& e) {
            errors.push_back(e.what());
        }
        if (!modeIds.insert(l.modeId).second) err(a, "modeId", "used by another level");
        if (!(l.timeReset > 0)) err(a, "timeReset", "must be greater than zero");
        const double steps = l.timeReset * kStepsPerSecond;
        // The loop must end on a whole step. 7.5 s is 960 steps of 1/128 s and passes, 0.01 s
        // would be 1.28 steps and fails. The tolerance absorbs floating-point rounding.
        if (std::fabs(steps - std::round(steps)) > 1e-9) err(a, "timeReset", "not a multiple of 1/128 s");
        if (!(l.bpm > 0)) err(a, "bpm", "must be greater than zero");
        if (l.chords.empty()) err(a, "chords", "no chord progression");
        if (l.iconSelectMode.empty()) err(a, "iconSelectMode", "missing mode icon");
        // The theme instrument matters only to a level that has a sound theme; without one the
        // name may be empty or unknown.
        if (!l.soundTheme.empty() && !c.instruments.count(l.themeInstrument))
            err(a, "themeInstrument", "unknown instrument \"" + l.themeInstrument + "\"");
        // timeReset and the musical length are written separately in the source and must agree. 4
        // bars of 4 beats at 120 bpm need a timeReset of 8.
        if (std::fabs(LoopSeconds(l, l.bars) - l.timeReset) > 1e-9)
            err(a, "bars",
                "loop length " + std::to_string(LoopSeconds(l, l.bars)) + " s differs from timeReset " +
                    std::to_string(l.timeReset) + " s");
        // More entries than the stage shows are accepted, fewer are not.
        if (static_cast<int>(l.levelBackgroundMode.size()) < c.stageBackgroundImages)
            err(a, "levelBackgroundMode",
                std::to_string(l.levelBackgroundMode.size()) + " entries, the stage screen shows " +
                    std::to_string(c.stageBackgroundImages));
        // Character ids need to be unique only within their level, so this set starts empty for
        // each one. The combo checks below reuse it once it holds all the level's characters.
        std::set<std::string> ids;
        std::map<std::string, int> perFamily;
        for (size_t i = 0; i < l.levelItems.size(); ++i) {
            const CharacterSrc& ch = l.levelItems[i];
            const std::string ca = "level \"" + l.modeId + "\" item \"" + ch.id + "\"";
            const std::string at = "levelItems[" + std::to_string(i) + "]";
            if (ch.id.empty()) err(ca, at + ".id", "empty id");
            if (!ids.insert(ch.id).second) err(ca, at + ".id", "id not unique within the level");
            for (const std::string& k : FixedPreferenceKeys())
                if (ch.id == k) err(ca, at + ".id", "id equals the preference key \"" + k + "\"");
            // Only known families are counted, so a misspelt one is reported here and then again
            // as a family short of its 4 characters.
            if (std::find(Families().begin(), Families().end(), ch.family) == Families().end())
                err(ca, at + ".family", "unknown family \"" + ch.family + "\"");
            else ++perFamily[ch.family];
            if (ch.iconOn.empty()) err(ca, at + ".iconOn", "missing icon");
            if (ch.iconOff.empty()) err(ca, at + ".iconOff", "missing icon");
            if (!ch.iconOn.empty() && ch.iconOn == ch.iconOff) err(ca, at + ".iconOff", "same sprite as iconOn");
            // Both icons go into the set shared by all levels, so a sprite name may occur once in
            // the whole content.
            for (const std::string* s : {&ch.iconOn, &ch.iconOff})
                if (!s->empty() && !spriteNames.insert(*s).second) err(ca, at, "sprite name \"" + *s + "\" used twice");
            std::string trimmed = ch.skinName;
            // On a name of blanks only, the search returns npos and this erases everything. The
            // next line then finds npos again, npos + 1 wraps to 0, and erasing from 0 on an empty
            // string is valid. A skin name of spaces thus counts as missing.
            trimmed.erase(0, trimmed.find_first_not_of(" \t"));
            trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
            if (trimmed.empty()) err(ca, at + ".skinName", "missing skin");
            // May be end() from here on. The variation checks go on without an instrument, and
            // those that need one test for it first.
            auto inst = c.instruments.find(ch.instrument);
            if (inst == c.instruments.end())
                err(ca, at + ".instrument", "unknown instrument \"" + ch.instrument + "\"");
            if (ch.animSoundConfig.empty()) err(ca, at + ".animSoundConfig", "empty: no loop variation");
            std::set<std::string> anims;
            for (size_t v = 0; v < ch.animSoundConfig.size(); ++v) {
                const VariationSrc& var = ch.animSoundConfig[v];
                const std::string vf = at + ".animSoundConfig[" + std::to_string(v) + "]";
                // Animation names are unique per character, and "Idle" is refused even on its
                // first use.
                if (var.animationName.empty()) err(ca, vf + ".animationName", "variation has no animation");
                else if (var.animationName == "Idle" || !anims.insert(var.animationName).second)
                    err(ca, vf + ".animationName", "\"" + var.animationName + "\" used twice");
                if (var.pattern.empty()) {
                    err(ca, vf + ".sound", "variation has no clip");
                    // The checks below need a pattern, so a variation without one, or with an
                    // unknown one, ends here.
                    continue;
                }
                auto p = c.patterns.find(var.pattern);
                if (p == c.patterns.end()) {
                    err(ca, vf + ".sound", "unknown pattern \"" + var.pattern + "\"");
                    continue;
                }
                // A variation with no bar count of its own, 0 or less, takes the level's.
                const int bars = var.bars > 0 ? var.bars : l.bars;
                const double len = LoopSeconds(l, bars);
                if (std::fabs(len - l.timeReset) > 1e-9)
                    err(ca, vf + ".bars",
                        "loop length " + std::to_string(len) + " s differs from timeReset " +
                            std::to_string(l.timeReset) + " s");
                if (inst != c.instruments.end()) {
                    // Lane instruments take drum lanes and the others take the "notes" lane. The
                    // comparison below is true for a mismatch either way round: a notes lane on a
                    // lane instrument, or a drum lane on any other.
                    const bool drums = IsLaneInstrument(inst->second);
                    for (const LaneSrc& lane : p->second.lanes)
                        if ((lane.name == "notes") == drums)
                            err(ca, vf + ".sound",
                                "pattern \"" + var.pattern + "\" lane \"" + lane.name +
                                    "\" does not suit instrument \"" + ch.instrument + "\"");
                }
                // A phrase must fit a whole number of times into the loop. For 8 bars, phrases of
                // 1, 2, 4 or 8 pass; 3 leaves a remainder of 2 and fails. A lane without bars is
                // skipped, as the remainder would divide by zero.
                for (const LaneSrc& lane : p->second.lanes)
                    if (!lane.bars.empty() && bars % static_cast<int>(lane.bars.size()) != 0)
                        err(ca, vf + ".sound",
                            "pattern \"" + var.pattern + "\" lane \"" + lane.name + "\" is a phrase of " +
                                std::to_string(lane.bars.size()) + " bars, which does not divide the loop of " +
                                std::to_string(bars) + " bars");
                // The owner is the level and not the character, so two characters of one level may
                // play the same pattern.
                if (std::string shared = claim(var.pattern, "level \"" + l.modeId + "\""); !shared.empty())
                    err(ca, vf + ".sound", shared);
                // Later variations are compared with the first one only, not with each other.
                if (v > 0 && inst != c.instruments.end())
                    if (std::string why = NotANewVariation(c, l, ch.animSoundConfig[0], var, inst->second, bars);
                        !why.empty())
                        err(ca, vf + ".sound", why);
            }
        }
        // Secret combos: members of this level, a phrase of exactly its loops, its own figures.
        if (!l.combos.empty() && l.combos.size() != 3)
            err(a, "combos", std::to_string(l.combos.size()) + " combos, a level hides 3");
        // Members are compared as sets, so the same characters listed in another order are still
        // the same combo.
        std::set<std::set<std::string>> memberSets;
        for (size_t k = 0; k < l.combos.size(); ++k) {
            const ComboSrc& combo = l.combos[k];
            const std::string ka = "level \"" + l.modeId + "\" combo \"" + combo.id + "\"";
            const std::string at = "combos[" + std::to_string(k) + "]";
            if (combo.id.empty()) err(ka, at + ".id", "empty id");
            // Combo ids are unique across all levels, unlike character ids, and below they must
            // also differ from every character id of every level.
            if (!comboIds.insert(combo.id).second) err(ka, at + ".id", "id used by another combo");
            for (const std::string& key : FixedPreferenceKeys())
                if (combo.id == key) err(ka, at + ".id", "id equals the preference key \"" + key + "\"");
            for (const LevelSrc& other : c.levels)
                for (const CharacterSrc& ch : other.levelItems)
                    if (ch.id == combo.id) err(ka, at + ".id", "id equals the character id \"" + ch.id + "\"");
            if (combo.name.empty()) err(ka, at + ".name", "empty: the stage shows nothing");
            // One loop for both colours, with the field name carried along for the message. The
            // length is tested first, then the leading '#', then the digits from position 1 on.
            // "#12ab" fails on length, "#12ab3g" on its last digit.
            for (const auto& [field, colour] : {std::pair{".sky", &combo.sky}, std::pair{".light", &combo.light}})
                if (colour->size() != 7 || (*colour)[0] != '#' ||
                    colour->find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                    err(ka, at + field, "\"" + *colour + "\" is not a #rrggbb colour");
            if (combo.members.size() < 3 || combo.members.size() > 4)
                err(ka, at + ".members", std::to_string(combo.members.size()) + " members, expected 3 or 4");
            const std::set<std::string> members(combo.members.begin(), combo.members.end());
            // The set drops repeats, so a smaller size than the list means that some member is
            // named twice.
            if (members.size() != combo.members.size()) err(ka, at + ".members", "a member named twice");
            if (!memberSets.insert(members).second) err(ka, at + ".members", "the same members as another combo");
            for (const std::string& m : combo.members)
                if (!ids.count(m)) err(ka, at + ".members", "no character \"" + m + "\" in level \"" + l.modeId + "\"");
            if (combo.loops < 1 || combo.loops > 4) err(ka, at + ".loops", "must be 1 to 4 loops");
            const double len = LoopSeconds(l, combo.bars);
            // The phrase must last exactly its loops. With a timeReset of 8 s, 2 loops are 16 s,
            // which at 120 bpm with 4 beats per bar is 8 bars.
            if (combo.bars < 1 || std::fabs(len - combo.loops * l.timeReset) > 1e-9)
                err(ka, at + ".bars",
                    "phrase length " + std::to_string(len) + " s is not " + std::to_string(combo.loops) + " loops of " +
                        std::to_string(l.timeReset) + " s");
            if (combo.parts.empty()) err(ka, at + ".parts", "no phrase");
            for (size_t pi = 0; pi < combo.parts.size(); ++pi) {
                const PhrasePartSrc& part = combo.parts[pi];
                const std::string pf = at + ".parts[" + std::to_string(pi) + "]";
                auto inst = c.instruments.find(part.instrument);
                if (inst == c.instruments.end())
                    err(ka, pf + ".instrument", "unknown instrument \"" + part.instrument + "\"");
                auto p = c.patterns.find(part.pattern);
                if (p == c.patterns.end()) {
                    err(ka, pf + ".sound", "unknown pattern \"" + part.pattern + "\"");
                    continue;
                }
                for (const LaneSrc& lane : p->second.lanes) {
                    if (inst != c.instruments.end() && (lane.name == "notes") == IsLaneInstrument(inst->second))
                        err(ka, pf + ".sound",
                            "pattern \"" + part.pattern + "\" lane \"" + lane.name + "\" does not suit instrument \"" +
                                part.instrument + "\"");
                    // As for variations, but measured against the combo's own bar count. The test
                    // for a positive count keeps a phrase already reported as too short from
                    // passing the remainder test as 0.
                    if (!lane.bars.empty() && combo.bars > 0 && combo.bars % static_cast<int>(lane.bars.size()) != 0)
                        err(ka, pf + ".sound",
                            "pattern \"" + part.pattern + "\" lane \"" + lane.name + "\" is a phrase of " +
                                std::to_string(lane.bars.size()) + " bars, which does not divide the phrase of " +
                                std::to_string(combo.bars) + " bars");
                }
                // Uses the same owner text as the level's characters, so a combo may play a
                // pattern of its own level but not one of another.
                if (std::string shared = claim(part.pattern, "level \"" + l.modeId + "\""); !shared.empty())
                    err(ka, pf + ".sound", shared);
            }
        }
        for (const std::string& why : MelodyProblems(LevelMelody(c, l))) err(a, "levelItems", why);
        for (const std::string& f : Families())
            if (perFamily[f] != 4 && !l.levelItems.empty())
                err(a, "levelItems", std::to_string(perFamily[f]) + " characters in family \"" + f + "\", expected 4");
    }

    std::set<std::string> trackIds;
    // Runs after the levels, though it depends only on the parsed data: a track names a level, and
    // its sections name characters of that level.
    for (const TrackSrc& t : c.playlist) {
        const std::string a = "playlist track \"" + t.id + "\"";
        if (t.id.empty()) err(a, "id", "empty");
        if (!trackIds.insert(t.id).second) err(a, "id", "used twice");
        if (t.name.empty()) err(a, "name", "empty: the player bar shows nothing");
        const LevelSrc* level = nullptr;
        for (const LevelSrc& l : c.levels)
            if (l.modeId == t.level) level = &l;
        if (!level) {
            err(a, "level", "unknown level \"" + t.level + "\"");
            // Characters, bridge chords and loop length all come from the level, so nothing more
            // can be checked without it.
            continue;
        }
        int loops = 0;
        for (size_t s = 0; s < t.sections.size(); ++s) {
            loops += t.sections[s].loops;
            if (t.sections[s].bridge && level->bridgeChords.empty())
                err(a, "sections[" + std::to_string(s) + "].bridge", "level \"" + t.level + "\" has no bridgeChords");
            const SectionSrc& sec = t.sections[s];
            const std::string sf = "sections[" + std::to_string(s) + "]";
            for (const std::string& id : sec.characters) {
                const CharacterSrc* found = nullptr;
                for (const CharacterSrc& ch : level->levelItems)
                    if (ch.id == id) found = &ch;
                if (!found) {
                    err(a, sf + ".characters", "no character \"" + id + "\" in level \"" + t.level + "\"");
                    continue;
                }
                // A character's own entry in `variations` wins over the section's common
                // `variation`, and the error names whichever field supplied the number.
                auto own = sec.variations.find(id);
                const int v = own != sec.variations.end() ? own->second : sec.variation;
                // Accepts 0 up to and including the number of variations: a character with 2
                // variations takes 0, 1 or 2, and 3 is reported.
                if (v < 0 || v > static_cast<int>(found->animSoundConfig.size()))
                    err(a, sf + (own != sec.variations.end() ? ".variations." + id : std::string(".variation")),
                        "\"" + id + "\" has no variation " + std::to_string(v));
            }
            // The reverse check: an entry for a character missing from the section's list would
            // have no effect, so it is reported.
            for (const auto& [id, v] : sec.variations)
                if (std::find(sec.characters.begin(), sec.characters.end(), id) == sec.characters.end())
                    err(a, sf + ".variations." + id, "\"" + id + "\" does not play in this section");
        }
        // Section loops add up to the track length. With a loop of 8 s, 7 loops make 56 s and
        // fail, while 8 to 15 loops, 64 to 120 s, pass.
        const double len = loops * level->timeReset;
        if (len < 60 || len > 120) err(a, "sections", "track length " + std::to_string(len) + " s outside 60 to 120 s");
    }
    if (c.monsters.present)
        for (size_t i = 0; i < c.monsters.beats.size(); ++i) {
            // All beats claim under the one owner "monsters.json", so they may share patterns
            // among themselves. Levels have claimed theirs by now, so a clash with a level is
            // reported at the beat.
            const MonsterBeatSrc& b = c.monsters.beats[i];
            for (const auto* pat : {&b.pattern, &b.pattern2})
                if (!pat->empty())
                    if (std::string shared = claim(*pat, "monsters.json"); !shared.empty())
                        err("monsters.json",
                            "beats[" + std::to_string(i) + "]." + (pat == &b.pattern ? "pattern" : "pattern2"), shared);
        }
    for (const SfxSrc& s : c.sounds)
        if (s.length <= 0 || s.length > 10) err("sound \"" + s.name + "\"", "length", "must be 0 to 10 s");
    // The monster rules live with their parser. They get the whole content, and their messages are
    // added to the same list.
    for (std::string& e : CheckMonsterSources(c)) errors.push_back(std::move(e));
    return errors;
}

}  // namespace grooble::contentgen

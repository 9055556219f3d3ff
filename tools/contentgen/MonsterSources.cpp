/*
 * Turns the monsters.json source into the monster assets and checks both ends. ParseMonsterSources
 * fills a MonsterSources and throws ContentError at the first value of the wrong kind, while the
 * Check functions gather messages, so one run can list many problems. CheckMonsterSources judges
 * the parsed source against the instruments and patterns, and the two Build functions write it out
 * as JSON without checking again. CheckMonsterTies and CheckSkinLines then work on the built JSON
 * and the skeletons, where names are what holds steps, skins, animations, clips and base monsters
 * together.
 */
#include "tools/contentgen/MonsterSources.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/JsonRead.h"
#include "tools/contentgen/Notes.h"
#include "tools/contentgen/SourceFields.h"

namespace grooble::contentgen {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The monster sources also refuse a non-object where fields are read.
template <typename T>
void Read(const json& obj, const char* field, T& out, const std::string& where) {
    // Tested before the field is looked up, so the message points at the entry itself, for example
    // "monsters.json beats[2]: expected an object".
    if (!obj.is_object()) throw ContentError(where + ": expected an object");
    source_fields::Read(obj, field, out, where);
}

// A missing field counts as an empty list, so callers can loop without a test, but a null or any
// other kind of value throws. The result refers into obj or to the shared empty list, so obj must
// outlive it.
const json& List(const json& obj, const char* field, const std::string& where) {
    static const json empty = json::array();
    auto it = obj.find(field);
    if (it == obj.end()) return empty;
    if (!it->is_array()) throw ContentError(where + ": " + field + ": expected a list");
    return *it;
}

// Builds the place names used in messages. Indexes count from zero: "beats" and 2 give "beats[2]".
std::string Idx(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

constexpr const char* kSrc = "monsters.json";

}  // namespace

// The style names a source may use, by part type. The Draw functions send an unlisted name to
// their last branch, so a style added here without a branch there passes the check and is drawn as
// something else. "googly" is the exception that is meant to take the default eyes.
const std::map<std::string, std::vector<std::string>>& MonsterStyles() {
    static const std::map<std::string, std::vector<std::string>> s = {
        {"Body", {"round", "bean", "pear", "box", "ghost", "fuzzy", "egg", "spiky"}},
        {"Eyes", {"googly", "cyclops", "triple", "sleepy", "stars", "hearts", "visor", "tiny", "lashes", "stalks"}},
        {"Mouth", {"smile", "teeth", "fangs", "tongue", "o", "buck", "laugh", "zigzag", "kiss", "tusks"}},
        {"Ears", {"cat", "bunny", "bear", "elf", "horns", "antenna", "floppy", "fins"}},
        {"Hair", {"tuft", "mohawk", "afro", "sprout", "flame", "swoosh", "beanie", "curl"}},
        {"Acc", {"bowtie", "chain", "scarf", "tie", "lei", "star", "bell", "heart"}}};
    return s;
}

// CheckMonsterSources accepts a beat's dance only if it is in this list.
const std::vector<std::string>& MonsterDances() {
    static const std::vector<std::string> d = {"bounce", "hop", "sway", "twist", "wobble", "groove", "sing", "pulse"};
    return d;
}

// The order matters: BuildMonsterMode writes the skeleton table in it. Music is absent because a
// beat is not worn and has no skeleton.
const std::vector<std::string>& MonsterWornTypes() {
    static const std::vector<std::string> t = {"Ears", "Body", "Head", "Mouth", "Eyes", "Hair", "Acc"};
    return t;
}

// BuildMonsterMode writes this path into the mode, and CheckMonsterTies later looks for a skeleton
// under exactly the same text.
std::string MonsterSkeletonPath(const std::string& type) { return "skeletons/monsters/" + type + ".json"; }

MonsterSources ParseMonsterSources(const SourceTexts& texts) {
    MonsterSources m;
    auto it = texts.find(kSrc);
    // Having no monster source is allowed. The untouched result goes back, and CheckMonsterSources
    // reports nothing unless present is set.
    if (it == texts.end()) return m;
    JsonText parsed = ParseJsonText(it->second);
    if (!parsed) throw ContentError(std::string(kSrc) + ": not valid JSON: " + parsed.error);
    const json& j = parsed.value;
    if (!j.is_object()) throw ContentError(std::string(kSrc) + ": top level must be an object");
    m.present = true;

    // The monsters' music is kept as a LevelSrc, which lets the checks pass it to LoopSeconds and
    // SameFigure like a level.
    LevelSrc& l = m.music;
    l.file = kSrc;
    l.modeId = "monsters";
    l.title = "Mix Monsters";
    l.bars = 2;
    l.timeReset = 5.0;
    // The values above hold when the source has no music object, and they agree with each other:
    // at 96 bpm a beat lasts 0.625 s, so two bars of four beats take 5 s, the same as timeReset.
    l.bpm = 96;
    // The test has to come first, because operator[] on a const json must not be given a missing
    // key.
    if (j.contains("music")) {
        const json& mj = j["music"];
        const std::string w = std::string(kSrc) + " music";
        Read(mj, "bpm", l.bpm, w);
        Read(mj, "beatsPerBar", l.beatsPerBar, w);
        Read(mj, "bars", l.bars, w);
        Read(mj, "timeReset", l.timeReset, w);
        Read(mj, "key", l.key, w);
        Read(mj, "chords", l.chords, w);
        Read(mj, "swing", l.swing, w);
    }
    if (j.contains("parts")) {
        if (!j["parts"].is_object()) throw ContentError(std::string(kSrc) + ": parts: expected an object");
        for (const auto& [type, list] : j["parts"].items()) {
            const std::string w = std::string(kSrc) + " parts." + type;
            if (!list.is_array()) throw ContentError(w + ": expected a list");
            // The entry is created even for an empty list. BuildMonsterMode only asks whether the
            // type is there, so such a type still gets its skeleton path.
            auto& skins = m.parts[type];
            for (size_t i = 0; i < list.size(); ++i) {
                MonsterSkinSrc s;
                const std::string sw = Idx(w, i);
                Read(list[i], "name", s.name, sw);
                // The source calls a body's outline its shape and the other parts' its style. Both
                // end up in style, which is what the drawing code branches on.
                Read(list[i], type == "Body" ? "shape" : "style", s.style, sw);
                Read(list[i], "color", s.color, sw);
                Read(list[i], "accent", s.accent, sw);
                Read(list[i], "pattern", s.pattern, sw);
                skins.push_back(std::move(s));
            }
        }
    }
    const json& steps = List(j, "steps", kSrc);
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string w = Idx(std::string(kSrc) + " steps", i);
        MonsterStepSrc s;
        Read(steps[i], "type", s.type, w);
        Read(steps[i], "label", s.label, w);
        // The Read calls above have already thrown if this step is not an object, so List can
        // search it directly.
        const json& ch = List(steps[i], "choices", w);
        for (size_t k = 0; k < ch.size(); ++k) {
            MonsterChoiceSrc c;
            Read(ch[k], "partName", c.partName, Idx(w + ".choices", k));
            Read(ch[k], "isActiveAds", c.isActiveAds, Idx(w + ".choices", k));
            s.choices.push_back(std::move(c));
        }
        // The order of the source is kept into the built mode, where CheckMonsterTies wants the
        // Music step last.
        m.steps.push_back(std::move(s));
    }
    const json& beats = List(j, "beats", kSrc);
    for (size_t i = 0; i < beats.size(); ++i) {
        const std::string w = Idx(std::string(kSrc) + " beats", i);
        MonsterBeatSrc b;
        Read(beats[i], "name", b.name, w);
        Read(beats[i], "role", b.role, w);
        Read(beats[i], "family", b.family, w);
        Read(beats[i], "instrument", b.instrument, w);
        Read(beats[i], "pattern", b.pattern, w);
        // pattern2 is the beat's alternate and may be left empty. The first pattern may not, but
        // that is for CheckMonsterSources to report.
        Read(beats[i], "pattern2", b.pattern2, w);
        Read(beats[i], "dance", b.dance, w);
        m.beats.push_back(std::move(b));
    }
    const json& bases = List(j, "bases", kSrc);
    for (size_t i = 0; i < bases.size(); ++i) {
        const std::string w = Idx(std::string(kSrc) + " bases", i);
        MonsterBaseSrc b;
        Read(bases[i], "animName", b.animName, w);
        if (bases[i].contains("parts")) {
            if (!bases[i]["parts"].is_object()) throw ContentError(w + ": parts: expected an object");
            // nlohmann::json keeps its keys sorted, so the pairs come out by type name and not in
            // the order they were written.
            for (const auto& [type, skin] : bases[i]["parts"].items()) {
                // Without this test get would throw the library's own type error, which doesn't
                // say where in the source the value is.
                if (!skin.is_string())
                    throw ContentError(w + ": parts." + type + ": wrong type (" + skin.type_name() + ")");
                b.parts.emplace_back(type, skin.get<std::string>());
            }
        }
        m.bases.push_back(std::move(b));
    }
    return m;
}

namespace {

// Monsters on the Mix Beats stage start on the same loop clock in any combination, each on
// either clip: a kick a sixteenth from another beat's kick flams instead of locking.
template <typename Err>
void CheckKickLock(const ContentSources& c, Err& err) {
    const MonsterSources& m = c.monsters;
    // The kicks of one clip. loopSteps is the length of the whole loop in steps, so two bars of 16
    // give 32, and step numbers can be compared only between clips where it is equal.
    struct Kicks {
        size_t beat;
        const char* field;
        std::vector<int> steps;
        int loopSteps;
    };
    std::vector<Kicks> all;
    for (size_t i = 0; i < m.beats.size(); ++i)
        for (const std::string* p : {&m.beats[i].pattern, &m.beats[i].pattern2}) {
            auto pat = c.patterns.find(*p);
            // An empty name is a beat without an alternate, and an unknown one has already been
            // reported by the caller. Neither is an error here.
            if (p->empty() || pat == c.patterns.end()) continue;
            std::vector<int> k = KickSteps(pat->second, m.music.bars);
            // A clip without kicks can't clash, so it stays out of the comparison.
            if (!k.empty())
                all.push_back({i, p == &m.beats[i].pattern ? "pattern" : "pattern2", std::move(k),
                               m.music.bars * pat->second.steps});
        }
    // b starts after a, so each pair is compared once and the message is filed under the later
    // clip, with the earlier one named in its text.
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b) {
            // The two clips of one beat replace each other and don't sound together, so they may
            // differ. Loops with another number of steps are passed over, as the same step number
            // would mean another moment.
            if (all[a].beat == all[b].beat || all[a].loopSteps != all[b].loopSteps) continue;
            // A negative result means that no kick of one clip sits right beside a kick of the
            // other.
            const int at = FirstFlam(all[b].steps, all[a].steps, all[b].loopSteps);
            if (at >= 0)
                err(Idx("beats", all[b].beat) + "." + all[b].field,
                    "kick at step " + std::to_string(at) + " sits a sixteenth from a kick of beat \"" +
                        m.beats[all[a].beat].name + "\" (" + all[a].field +
                        "): kicks of the beats must lock on the same steps");
        }
}

}  // namespace

// Collects every problem it meets instead of stopping at the first, in the order music, parts,
// beats and last the kicks across beats. An entry that fails one test still goes through those
// that don't depend on it.
std::vector<std::string> CheckMonsterSources(const ContentSources& c) {
    std::vector<std::string> errors;
    const MonsterSources& m = c.monsters;
    if (!m.present) return errors;
    auto err = [&](const std::string& field, const std::string& what) {
        errors.push_back(std::string(kSrc) + ": " + field + ": " + what);
    };
    const LevelSrc& l = m.music;
    // The loop must fill a whole number of steps: 5 s at 128 steps per second makes 640. The small
    // tolerance allows for rounding in the product.
    const double steps = l.timeReset * kStepsPerSecond;
    if (!(l.timeReset > 0) || std::fabs(steps - std::round(steps)) > 1e-9)
        err("music.timeReset", "not a positive multiple of 1/128 s");
    // The loop length is compared only once the tempo is above zero. The bars at this tempo must
    // last as long as timeReset, or the music and the reset would drift apart.
    if (!(l.bpm > 0)) err("music.bpm", "must be greater than zero");
    else if (std::fabs(LoopSeconds(l, l.bars) - l.timeReset) > 1e-9)
        err("music.bars", "loop length " + std::to_string(LoopSeconds(l, l.bars)) + " s differs from timeReset " +
                              std::to_string(l.timeReset) + " s");
    if (l.chords.empty()) err("music.chords", "no chord progression");
    for (const auto& [type, skins] : m.parts) {
        auto styles = MonsterStyles().find(type);
        if (styles == MonsterStyles().end()) {
            err("parts." + type, "not a worn part type with art (Body, Eyes, Mouth, Ears, Hair, Acc)");
            // Without a list of styles there is nothing to hold the skins against, so they are
            // skipped.
            continue;
        }
        // Names have to be unique within one part type here. A clash between two types is found
        // later by TieCheck::Choice, for names that are offered as choices.
        std::set<std::string> names;
        for (size_t i = 0; i < skins.size(); ++i) {
            const std::string f = Idx("parts." + type, i);
            // Empty names never enter the set, so two of them are both reported as empty and not
            // as duplicates.
            if (skins[i].name.empty()) err(f + ".name", "empty");
            else if (!names.insert(skins[i].name).second) err(f + ".name", "\"" + skins[i].name + "\" used twice");
            // A mistyped style has to be caught here, since the drawing code would silently turn
            // it into its last branch.
            if (std::find(styles->second.begin(), styles->second.end(), skins[i].style) == styles->second.end())
                err(f + (type == "Body" ? ".shape" : ".style"), "unknown style \"" + skins[i].style + "\"");
        }
    }
    std::set<std::string> beatNames;
    for (size_t i = 0; i < m.beats.size(); ++i) {
        const MonsterBeatSrc& b = m.beats[i];
        const std::string f = Idx("beats", i);
        if (b.name.empty()) err(f + ".name", "empty");
        else if (!beatNames.insert(b.name).second) err(f + ".name", "\"" + b.name + "\" used twice");
        // One message per name is enough, hence the break. The cast is needed because isalnum is
        // undefined for negative values, and the bytes of non-ASCII letters are negative where
        // char is signed.
        for (char ch : b.name)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') {
                err(f + ".name", "\"" + b.name + "\" must be letters, digits and _ (it names clips and animations)");
                break;
            }
        if (std::find(Families().begin(), Families().end(), b.family) == Families().end())
            err(f + ".family", "unknown family \"" + b.family + "\"");
        if (std::find(MonsterDances().begin(), MonsterDances().end(), b.dance) == MonsterDances().end())
            err(f + ".dance", "unknown dance \"" + b.dance + "\"");
        // The lookup is kept for the tests below. They are skipped for an unknown instrument, so
        // one wrong name doesn't bring a row of follow-up errors.
        auto inst = c.instruments.find(b.instrument);
        if (inst == c.instruments.end()) err(f + ".instrument", "unknown instrument \"" + b.instrument + "\"");
        for (const auto* p : {&b.pattern, &b.pattern2}) {
            // The pointers are compared, not the texts, so the two fields are told apart even when
            // both hold the same name.
            const std::string pf = f + (p == &b.pattern ? ".pattern" : ".pattern2");
            // An empty first pattern is an error, while an empty second one just means there is no
            // alternate.
            if (p->empty()) {
                if (p == &b.pattern) err(pf, "the beat has no clip");
                continue;
            }
            auto pat = c.patterns.find(*p);
            if (pat == c.patterns.end()) {
                err(pf, "unknown pattern \"" + *p + "\"");
                continue;
            }
            // A lane called "notes" needs a pitched instrument, and a lane of any other name needs
            // a lane instrument. The two tests being equal is therefore the mismatch: "notes" on a
            // lane instrument gives true and true, "kick" on a pitched one false and false.
            if (inst != c.instruments.end())
                for (const LaneSrc& lane : pat->second.lanes)
                    if ((lane.name == "notes") == IsLaneInstrument(inst->second))
                        err(pf, "pattern \"" + *p + "\" lane \"" + lane.name + "\" does not suit instrument \"" +
                                    b.instrument + "\"");
            // A phrase must fit the loop a whole number of times: in a loop of 2 bars, phrases of
            // 1 or 2 bars pass and one of 4 fails, as 2 % 4 is 2. The size test also prevents a
            // division by zero.
            for (const LaneSrc& lane : pat->second.lanes)
                if (l.bars > 0 && !lane.bars.empty() && l.bars % static_cast<int>(lane.bars.size()) != 0)
                    err(pf, "pattern \"" + *p + "\" lane \"" + lane.name + "\" is a phrase of " +
                                std::to_string(lane.bars.size()) + " bars, which does not divide the loop of " +
                                std::to_string(l.bars) + " bars");
        }
        // The alternate is compared only when both patterns and the instrument are known. Equal
        // names are caught first, and then SameFigure finds patterns with different names that
        // still play alike, giving its reason as text or nothing.
        auto p1 = c.patterns.find(b.pattern), p2 = c.patterns.find(b.pattern2);
        if (inst != c.instruments.end() && p1 != c.patterns.end() && p2 != c.patterns.end()) {
            if (b.pattern == b.pattern2) err(f + ".pattern2", "the alternate plays the beat's pattern again");
            else if (std::string why = SameFigure(l, p1->second, p2->second, inst->second, l.bars); !why.empty())
                err(f + ".pattern2", why);
        }
    }
    // Runs once after the loop, because it compares beats with each other.
    CheckKickLock(c, err);
    return errors;
}

// Builds the mode in ordered_json, which keeps keys in the order written, so the same source gives
// the same file. Nothing is checked on the way, and CheckMonsterTies looks at the result.
ordered_json BuildMonsterMode(const MonsterSources& m) {
    ordered_json steps = ordered_json::array();
    for (const MonsterStepSrc& s : m.steps) {
        ordered_json decor = ordered_json::array();
        // A beat has no skin to preview: its icons are sprites of the monsters_ui atlas.
        const bool beat = s.type == "Music";
        // The icon names come from the choice's name, with "_off" added for the unselected state.
        // Choices of worn parts get empty icon names.
        for (const MonsterChoiceSrc& c : s.choices)
            decor.push_back({{"idPart", s.type},
                             {"partName", c.partName},
                             {"iconOn", beat ? "monster_beat_" + c.partName : ""},
                             {"iconOff", beat ? "monster_beat_" + c.partName + "_off" : ""},
                             {"isActiveAds", c.isActiveAds}});
        // In the main entry partName carries the step's label, while in the choices it is the skin
        // or beat name. CheckSkinLines prints this label in its messages.
        steps.push_back(
            {{"partDataMain",
              {{"idPart", s.type}, {"partName", s.label}, {"iconOn", ""}, {"iconOff", ""}, {"isActiveAds", false}}},
             {"itemPrefab", "MonsterItem_" + s.type},
             {"partsDataDecor", decor}});
    }
    ordered_json skeletons = ordered_json::object();
    for (const std::string& t : MonsterWornTypes())
        if (m.parts.count(t)) skeletons[t] = MonsterSkeletonPath(t);
    ordered_json beats = ordered_json::array();
    for (const MonsterBeatSrc& b : m.beats)
        beats.push_back({{"name", b.name},
                         {"role", b.role},
                         {"family", b.family},
                         {"instrument", b.instrument},
                         {"alternate", !b.pattern2.empty()}});
    // nlohmann reads a braced list as an object when each element is a pair that starts with a
    // string, and otherwise as an array. An entry with a third value would silently turn its whole
    // object into an array.
    return {{"dataParts", steps},
            {"partSkeletons", skeletons},
            {"music",
             {{"bpm", m.music.bpm},
              {"beatsPerBar", m.music.beatsPerBar},
              {"bars", m.music.bars},
              {"timeReset", m.music.timeReset},
              {"key", m.music.key},
              {"chords", m.music.chords}}},
            {"beats", beats}};
}

// Each base monster becomes a list of type and skin pairs. animationName is written empty, and
// TieCheck::Bases later checks that the types and skins exist.
ordered_json BuildMonsterBases(const MonsterSources& m) {
    ordered_json list = ordered_json::array();
    for (const MonsterBaseSrc& b : m.bases) {
        ordered_json parts = ordered_json::array();
        for (const auto& [type, skin] : b.parts)
            parts.push_back({{"partType", type}, {"skinName", skin}, {"animationName", ""}});
        list.push_back({{"animName", b.animName}, {"dataParts", parts}});
    }
    return {{"dataAnimInfos", list}};
}

std::vector<std::string> ReservedPreferenceKeys(const ContentSources& c) {
    // Starts from the fixed keys and adds the ids of the characters and combos of every level.
    // Repeated ids are kept, which is enough for a list that is only searched.
    std::vector<std::string> keys = FixedPreferenceKeys();
    for (const LevelSrc& l : c.levels) {
        for (const CharacterSrc& ch : l.levelItems) keys.push_back(ch.id);
        for (const ComboSrc& k : l.combos) keys.push_back(k.id);
    }
    return keys;
}

namespace {

bool IsPartType(const std::string& t) {
    // The worn types of MonsterWornTypes plus Music. A new worn type has to be added in both
    // places, or its step is rejected here.
    static const std::set<std::string> types = {"Head", "Eyes", "Mouth", "Body", "Acc", "Music", "Ears", "Hair"};
    return types.count(t) > 0;
}

// Skin names and animation durations of a skeleton JSON.
struct SkeletonNames {
    std::vector<std::string> skins;
    std::map<std::string, double> animations;
};

// Takes what it can from a skeleton and skips entries without a text name, so a damaged file leads
// to missing names in the report and not to an exception.
SkeletonNames NamesOf(const ordered_json& sk) {
    SkeletonNames n;
    if (sk.contains("skins") && sk["skins"].is_array())
        for (const auto& s : sk["skins"])
            if (s.contains("name") && s["name"].is_string()) n.skins.push_back(s["name"]);
    // An animation without a numeric duration is stored as -1. It then counts as present but can't
    // match the loop length, so a beat animation of that kind is still reported.
    if (sk.contains("animations") && sk["animations"].is_array())
        for (const auto& a : sk["animations"])
            if (a.contains("name") && a["name"].is_string())
                n.animations[a["name"]] =
                    a.contains("duration") && a["duration"].is_number() ? a["duration"].get<double>() : -1;
    return n;
}

// Returns empty text for a missing key or a value of another kind, so the checks can compare
// straight away and report a mismatch in their own words.
std::string Text(const ordered_json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

}  // namespace

namespace {

// The checks of CheckMonsterTies, in the order the ties are met: the skeletons the table names,
// the steps and their choices, every skeleton's animations, the base monsters.
struct TieCheck {
    // Both inputs are held by reference and must outlive the check.
    const MonsterAssets& a;
    const std::vector<std::string>& reservedKeys;
    std::vector<std::string> errors;
    std::map<std::string, std::string> skelPath;  // worn type -> skeleton path
    std::map<std::string, SkeletonNames> skel;    // worn type -> its names
    // Filled by Choice while the steps are walked, then read by Animations and Bases. Those two
    // must run after Steps, or they would find no beats and no bodies and report too little.
    std::vector<std::string> beats, bodies;       // Music and Body choice names
    const std::string mode = kMonsterModePath, bases = kMonsterBasesPath;

    void Err(const std::string& asset, const std::string& field, const std::string& what) {
        errors.push_back(asset + ": " + field + ": " + what);
    }

    void Skeletons() {
        if (!a.mode.contains("partSkeletons") || !a.mode["partSkeletons"].is_object()) {
            Err(mode, "partSkeletons", "missing");
            // Steps still runs after this and reports each valid worn step as having no skeleton.
            return;
        }
        for (const auto& [type, path] : a.mode["partSkeletons"].items()) {
            const std::string p = path.is_string() ? path.get<std::string>() : std::string();
            auto it = a.skeletons.find(p);
            if (it == a.skeletons.end()) {
                Err(mode, "partSkeletons." + type, "no skeleton \"" + p + "\"");
                continue;
            }
            // The two maps are filled together, so a type found in skel has its path in skelPath.
            // The later messages look the path up with operator[], which would otherwise add a
            // blank entry.
            skelPath[type] = p;
            skel[type] = NamesOf(it->second);
        }
    }

    // nameAt is shared by all steps, so a name has to be unique over every part type and not just
    // within its own step.
    void Choice(const std::string& type, const std::string& at, const ordered_json& c,
                std::map<std::string, std::string>& nameAt) {
        const std::string name = Text(c, "partName");
        // A wrong type is reported but doesn't end the check: the name is still tested as a choice
        // of the step it stands in.
        if (Text(c, "idPart") != type) Err(mode, at + ".idPart", Text(c, "idPart") + " in a " + type + " step");
        if (name.empty()) {
            Err(mode, at + ".partName", "empty");
            return;
        }
        // Unlock flags are stored under the choice's name, in the key space of the fixed keys.
        for (const std::string& key : reservedKeys)
            if (name == key)
                Err(mode, at + ".partName",
                    "\"" + name + "\" is a reserved preference key (its unlock flag would clash)");
        // emplace leaves an existing entry alone, so the second and any further use of a name are
        // all reported against the first place.
        auto seen = nameAt.emplace(name, at);
        if (!seen.second)
            Err(mode, at + ".partName",
                "\"" + name + "\" is also " + seen.first->second + " (one unlock flag for both)");
        // A beat has no skin to look for. Its name must be a clip under "Beats/" instead, and
        // Animations later asks for an animation of the same name on every skeleton.
        if (type == "Music") {
            beats.push_back(name);
            if (!a.clips.count("Beats/" + name)) Err(mode, at + ".partName", "no beat clip \"Beats/" + name + "\"");
            if (name == "Idle") Err(mode, at + ".partName", "\"Idle\" is the resting animation, not a beat");
            return;
        }
        if (type == "Body") bodies.push_back(name);
        // A type without a skeleton has been reported already, so its skins are not tested.
        auto s = skel.find(type);
        if (s != skel.end() && std::find(s->second.skins.begin(), s->second.skins.end(), name) == s->second.skins.end())
            Err(mode, at + ".partName", "no skin \"" + name + "\" on " + skelPath[type]);
    }

    void Steps() {
        // CheckMonsterTies has made sure that dataParts exists and is a list before this is
        // called.
        const ordered_json& steps = a.mode["dataParts"];
        std::map<std::string, size_t> typeStep;
        std::map<std::string, std::string> nameAt;  // choice name -> where it is first
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string at = Idx("dataParts", i);
            const std::string type = Text(steps[i].value("partDataMain", ordered_json::object()), "idPart");
            if (!IsPartType(type)) {
                Err(mode, at + ".partDataMain.idPart", "not a part type \"" + type + "\"");
                // The choices of an unknown type are left out, since the tests on them depend on
                // the type.
                continue;
            }
            // A repeated type is an error, yet its choices are checked as usual. typeStep keeps
            // the first step so that the message can point to it.
            if (typeStep.count(type))
                Err(mode, at + ".partDataMain.idPart",
                    "a second step of type " + type + " (first: " + Idx("dataParts", typeStep[type]) +
                        "); the picker collects choices by type");
            else typeStep[type] = i;
            if (Text(steps[i], "itemPrefab") != "MonsterItem_" + type)
                Err(mode, at + ".itemPrefab",
                    "\"" + Text(steps[i], "itemPrefab") + "\", the item template of a " + type +
                        " step is \"MonsterItem_" + type + "\"");
            // A missing skeleton is filed under partSkeletons, where the entry has to be added,
            // and not under the step.
            if (type != "Music" && !skelPath.count(type))
                Err(mode, "partSkeletons." + type, "missing: the " + type + " step has no skeleton");
            const ordered_json& decor = steps[i].value("partsDataDecor", ordered_json::array());
            if (decor.empty()) Err(mode, at + ".partsDataDecor", "no choices");
            for (size_t k = 0; k < decor.size(); ++k) Choice(type, at + Idx(".partsDataDecor", k), decor[k], nameAt);
        }
        // An empty list of steps has no last step, so this test is left out for it.
        if (!steps.empty()) {
            const std::string last = Text(steps.back().value("partDataMain", ordered_json::object()), "idPart");
            if (last != "Music")
                Err(mode, Idx("dataParts", steps.size() - 1) + ".partDataMain.idPart",
                    "the last step is " + last + "; it must be the Music step (its pick is the monster's beat)");
        }
        // The alternate of a beat is the animation with "2" after its name. With beats Hop and
        // Hop2, the name Hop2 would stand for both the second beat and the alternate of the first.
        for (const std::string& b : beats)
            if (std::find(beats.begin(), beats.end(), b + "2") != beats.end())
                Err(mode, "dataParts", "beat \"" + b + "2\" is also the alternate animation of beat \"" + b + "\"");
    }

    // Every part skeleton dances every beat, has its alternate and the resting animation.
    void Animations() {
        for (const auto& [type, names] : skel) {
            const std::string& path = skelPath[type];
            // why is more than text for the message: a reason that starts with "beat" also turns
            // on the length test. Idle gives another reason and may last any time. Rewording the
            // beat reasons would switch that test off without a sign.
            auto need = [&](const std::string& anim, const std::string& why) {
                auto it = names.animations.find(anim);
                if (it == names.animations.end())
                    Err(path, "animations", "no animation \"" + anim + "\" (" + why + ")");
                else if (why.rfind("beat", 0) == 0 && std::fabs(it->second - a.loopSeconds) > 1e-6)
                    Err(path, "animations." + anim,
                        "lasts " + std::to_string(it->second) + " s, the beat loop is " +
                            std::to_string(a.loopSeconds) + " s");
            };
            need("Idle", "every display rests in it");
            for (const std::string& b : beats) {
                need(b, "beat " + b);
                need(b + "2", "beat " + b + ", alternate");
            }
        }
    }

    // Every Body choice is a base monster, and every base monster wears skins that exist.
    void Bases() {
        const ordered_json& infos = a.bases.value("dataAnimInfos", ordered_json::array());
        std::set<std::string> baseNames;
        // The names are gathered first so that each Body choice can be looked up. The test goes
        // one way: a base monster that no Body choice offers is accepted.
        for (const auto& info : infos) baseNames.insert(Text(info, "animName"));
        for (const std::string& body : bodies)
            if (!baseNames.count(body))
                Err(bases, "dataAnimInfos", "no base monster \"" + body + "\" for the Body choice of that name");
        for (size_t i = 0; i < infos.size(); ++i) {
            const ordered_json& parts = infos[i].value("dataParts", ordered_json::array());
            for (size_t k = 0; k < parts.size(); ++k) {
                const std::string at = Idx("dataAnimInfos", i) + Idx(".dataParts", k);
                const std::string type = Text(parts[k], "partType"), skin = Text(parts[k], "skinName");
                // Only types whose skeleton was loaded by Skeletons are known here, so the skin is
                // tested only when there is a list to test it against.
                auto s = skel.find(type);
                if (s == skel.end()) Err(bases, at + ".partType", "no skeleton of part type \"" + type + "\"");
                else if (std::find(s->second.skins.begin(), s->second.skins.end(), skin) == s->second.skins.end())
                    Err(bases, at + ".skinName", "no skin \"" + skin + "\" on " + skelPath[type]);
            }
        }
    }
};

}  // namespace

// Checks the built assets against each other and returns all messages. Without a list of steps
// there is nothing to tie together, so that case gives a single message and stops.
std::vector<std::string> CheckMonsterTies(const MonsterAssets& a, const std::vector<std::string>& reservedKeys) {
    // The braces fill the members in the order they are declared, while mode and bases, at the
    // end, keep their own initial values. Moving a member means changing this line.
    TieCheck check{a, reservedKeys, {}, {}, {}, {}, {}};
    if (!a.mode.is_object() || !a.mode.contains("dataParts") || !a.mode["dataParts"].is_array()) {
        check.Err(kMonsterModePath, "dataParts", "missing");
        return check.errors;
    }
    // This order is required: Skeletons loads the names that Steps compares with, and Steps
    // collects the beats and bodies that the last two go through.
    check.Skeletons();
    check.Steps();
    check.Animations();
    check.Bases();
    return check.errors;
}

// Looks the opposite way from TieCheck::Choice and lists skins that a skeleton has but no choice
// of its step offers. Entry i of stepSkeletons belongs to step i, and a null entry skips that
// step.
std::vector<std::string> CheckSkinLines(const ordered_json& mode,
                                        const std::vector<const ordered_json*>& stepSkeletons) {
    std::vector<std::string> lines;
    const ordered_json& steps = mode.value("dataParts", ordered_json::array());
    // Stops at the shorter of the two lists, so steps beyond the given skeletons are not looked
    // at.
    for (size_t i = 0; i < stepSkeletons.size() && i < steps.size(); ++i) {
        if (!stepSkeletons[i]) continue;
        std::set<std::string> choices;
        for (const auto& c : steps[i].value("partsDataDecor", ordered_json::array()))
            choices.insert(Text(c, "partName"));
        const std::string label = Text(steps[i].value("partDataMain", ordered_json::object()), "partName");
        for (const std::string& skin : NamesOf(*stepSkeletons[i]).skins)
            if (!choices.count(skin)) lines.push_back("Miss skin: " + skin + " on part " + label);
    }
    return lines;
}

// Runs CheckSkinLines on files already written under dir. A file that can't be read or parsed
// throws ContentError with its path, so the caller gets either a full list or an error.
std::vector<std::string> CheckSkinInAssets(const std::string& dir) {
    auto read = [&](const std::string& rel) {
        std::ifstream in(dir + "/" + rel, std::ios::binary);
        if (!in) throw ContentError(dir + "/" + rel + ": cannot read file");
        std::stringstream ss;
        ss << in.rdbuf();
        // The parser's exceptions are turned into ContentError, which leaves callers one kind of
        // failure to handle and adds the file's path.
        try {
            return ordered_json::parse(ss.str());
        } catch (const std::exception& e) {
            throw ContentError(dir + "/" + rel + ": not valid JSON: " + e.what());
        }
    };
    const ordered_json mode = read(kMonsterModePath);
    std::vector<ordered_json> skeletons;
    // One entry per step, with -1 for a step without a skeleton. Leaving such steps out would
    // shift the later ones against dataParts.
    std::vector<int> index;
    const ordered_json& steps = mode.value("dataParts", ordered_json::array());
    const ordered_json& paths = mode.value("partSkeletons", ordered_json::object());
    skeletons.reserve(steps.size());
    for (const auto& s : steps) {
        const std::string type = Text(s.value("partDataMain", ordered_json::object()), "idPart");
        if (paths.contains(type) && paths[type].is_string()) {
            skeletons.push_back(read(paths[type].get<std::string>()));
            index.push_back(static_cast<int>(skeletons.size()) - 1);
        } else {
            index.push_back(-1);
        }
    }
    std::vector<const ordered_json*> stepSkeletons;
    // Pointers are taken only now that the vector no longer grows, because growing could move its
    // elements. They stay valid for the call below.
    for (int k : index) stepSkeletons.push_back(k < 0 ? nullptr : &skeletons[k]);
    return CheckSkinLines(mode, stepSkeletons);
}

}  // namespace grooble::contentgen

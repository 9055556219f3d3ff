// The stage's dances as the generator keys them from a character's notes: which notes become
// hits and accents, a squash on each hit, a loop that ends in the pose it starts with and lasts
// exactly the level's loop, dances that differ per character and per variation, an idle that
// rests, and the committed levels keeping every dance their own.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tools/contentgen/Dance.h"
#include "tools/contentgen/MonsterArt.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {
namespace {

using nlohmann::ordered_json;

// Every note built here is 0.1 s long on the "kick" lane, so two notes differ only in start and
// velocity. A test that needs a held or sung note sets length and syllable afterwards.
NoteEvent Note(double start, float velocity) {
    NoteEvent e;
    e.start = start;
    e.length = 0.1;
    e.velocity = velocity;
    e.lane = "kick";
    return e;
}

struct HitsCase {
    const char* name;
    std::vector<NoteEvent> notes;
    // Runs parallel to accents. The test checks only the size of this list against the hits, then
    // reads both by the same index, so a new case must give both lists the same number of entries.
    std::vector<double> times;  // expected hits, seconds
    std::vector<bool> accents;
};
// googletest finds this by argument lookup and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const HitsCase& c, std::ostream* os) { *os << c.name; }
class HitsFromNotes : public testing::TestWithParam<HitsCase> {};

// A loop of 4 s, bars of 2 s.
TEST_P(HitsFromNotes, MergesFoldsAndFindsAccents) {
    const HitsCase& c = GetParam();
    const std::vector<Hit> hits = Hits(c.notes, 4.0, 2.0);
    // Fatal on purpose: the loop below indexes the expected lists by hit, so a surplus hit must
    // stop the test before it reads past their end.
    ASSERT_EQ(hits.size(), c.times.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(hits[i].time, c.times[i], 1e-9);
        EXPECT_EQ(hits[i].accent, c.accents[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dance, HitsFromNotes,
    testing::Values(
        HitsCase{"ChordNotesAreOneHit", {Note(0, 0.8f), Note(0.01, 0.8f), Note(1, 0.8f)}, {0, 1}, {true, false}},
        HitsCase{"LouderHitsAreAccents",
                 {Note(0, 0.5f), Note(0.5, 1.0f), Note(1, 0.5f), Note(1.5, 0.5f)},
                 {0, 0.5, 1, 1.5},
                 {false, true, false, false}},
        HitsCase{"EvenHitsAccentEachBarsFirst",
                 {Note(0.5, 0.8f), Note(1, 0.8f), Note(2.5, 0.8f), Note(3, 0.8f)},
                 {0.5, 1, 2.5, 3},
                 {true, false, true, false}},
        HitsCase{"NotesPastTheLoopFoldBack", {Note(1, 0.8f), Note(5, 0.8f), Note(4.5, 0.8f)}, {0.5, 1}, {true, false}},
        HitsCase{"ANoteAtTheLoopsEndIsItsStart", {Note(0, 0.8f), Note(3.99, 1.0f)}, {0}, {true}},
        HitsCase{"NoNotesNoHits", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The numbers have to agree with each other: 120 bpm makes a beat 0.5 s and a bar of four beats 2
// s, so four bars fill the 8 s of timeReset. Tests that write 8 or FourOnTheFloor(8) rely on this.
LevelSrc Level() {
    LevelSrc l;
    l.modeId = "test";
    l.bpm = 120;
    l.beatsPerBar = 4;
    l.bars = 4;
    l.timeReset = 8;
    return l;
}
CharacterSrc Character(const std::string& id, const std::string& family = "beats") {
    CharacterSrc ch;
    ch.id = id;
    ch.family = family;
    // The two variations are equal except for their animation name, so when both are given the
    // same notes, a difference between their dances can only come from that name.
    ch.animSoundConfig = {{"Sound_1", "p", 0, ""}, {"Sound_2", "p", 0, ""}};
    return ch;
}
// One note per half second, louder on multiples of 2 s: a loop of 8 gives 16 notes, with 1.0 at 0,
// 2, 4 and 6 and 0.6 elsewhere. The small margin keeps out a note at the loop's very end, which
// would be its start again.
std::vector<NoteEvent> FourOnTheFloor(double loop) {
    std::vector<NoteEvent> n;
    for (double t = 0; t < loop - 1e-9; t += 0.5) n.push_back(Note(t, std::fmod(t, 2.0) < 1e-9 ? 1.0f : 0.6f));
    return n;
}

// The value of a timeline at `t` (linear between keys is enough to see which side of rest it is).
double ValueAt(const ordered_json& keys, double t, const char* field) {
    // Takes the first pair of keys that encloses t, so at a shared key time the earlier segment
    // answers. A time outside the keys falls through to the last key's value, even when t lies
    // before the first key. The list must not be empty.
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const double t0 = keys[i]["time"], t1 = keys[i + 1]["time"];
        if (t >= t0 && t <= t1) {
            // Two keys may share a time, which makes the segment zero long. The earlier key's
            // value is then used instead of dividing by zero.
            const double u = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
            return double(keys[i][field]) + (double(keys[i + 1][field]) - double(keys[i][field])) * u;
        }
    }
    return keys.back()[field];
}

TEST(Dance, LastsTheLoopAndEndsInItsFirstPose) {
    const LevelSrc l = Level();
    const CharacterSrc ch = Character("c0");
    const ordered_json a = DanceAnimation(l, ch, ch.animSoundConfig[0], FourOnTheFloor(8));
    EXPECT_EQ(a["name"], "Sound_1");
    EXPECT_DOUBLE_EQ(a["duration"].get<double>(), 8.0);
    for (const auto& [bone, timelines] : a["bones"].items())
        for (const auto& [kind, keys] : timelines.items()) {
            SCOPED_TRACE(bone + " " + kind);
            ASSERT_GE(keys.size(), 2u);
            EXPECT_DOUBLE_EQ(keys.front()["time"].get<double>(), 0.0);
            EXPECT_DOUBLE_EQ(keys.back()["time"].get<double>(), 8.0);
            // Equal neighbours are allowed; only a step back in time fails.
            for (size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i - 1]["time"], keys[i]["time"]);
            for (const auto& [field, value] : keys.front().items()) {
                // The time differs by design, 0 against the loop's length, and the curve is not a
                // pose value. The remaining fields are the pose that must match for the loop to
                // join up.
                if (field == "time" || field == "curve") continue;
                EXPECT_NEAR(value.get<double>(), keys.back()[field].get<double>(), 1e-3) << field;
            }
        }
}

TEST(Dance, SquashesOnEachHitAndRestsBetweenSparseOnes) {
    const LevelSrc l = Level();
    const CharacterSrc ch = Character("c0");
    // The last note, at 6.25, falls between two half-second beats, so a squash that followed the
    // beat grid instead of the notes would fail here.
    const std::vector<NoteEvent> notes = {Note(1.0, 0.8f), Note(3.0, 0.8f), Note(6.25, 0.8f)};
    // Copied by value because the animation is a temporary that is gone after this statement; a
    // reference into it would dangle.
    const ordered_json scale = DanceAnimation(l, ch, ch.animSoundConfig[0], notes)["bones"]["body"]["scale"];
    for (double hit : {1.0, 3.0, 6.25}) {
        SCOPED_TRACE(hit);
        EXPECT_GT(ValueAt(scale, hit, "x"), 1.03) << "no squash on the hit";
        EXPECT_LT(ValueAt(scale, hit, "y"), 0.97);
        EXPECT_NEAR(ValueAt(scale, hit - 0.05, "x"), 1.0, 0.01) << "squashed before the hit";
    }
    // 2.0 is midway between the hits at 1.0 and 3.0, a full second after the last squash, so the
    // body has to be back at its normal width.
    EXPECT_NEAR(ValueAt(scale, 2.0, "x"), 1.0, 0.01);
}

TEST(Dance, EachCharacterAndVariationMovesItsOwnWay) {
    const LevelSrc l = Level();
    const std::vector<NoteEvent> notes = FourOnTheFloor(8);
    // One set spans all characters, so a dance must differ from the other characters' as well as
    // from its own sibling variation. Four ids with two variations make eight insertions, and a
    // repeat shows up as an insert that returns false.
    std::set<std::string> seen;
    for (const char* id : {"c0", "c1", "c2", "c3"}) {
        const CharacterSrc ch = Character(id);
        for (const VariationSrc& v : ch.animSoundConfig)  // the same notes: only the seed differs
            EXPECT_TRUE(seen.insert(DanceSignature(DanceAnimation(l, ch, v, notes))).second)
                << id << " " << v.animationName;
    }
    // Other notes, other dance, for the same character and variation.
    const CharacterSrc ch = Character("c0");
    EXPECT_NE(DanceSignature(DanceAnimation(l, ch, ch.animSoundConfig[0], notes)),
              DanceSignature(DanceAnimation(l, ch, ch.animSoundConfig[0], {Note(0.25, 0.8f), Note(4.75, 1.0f)})));
}

TEST(Dance, SameSourcesGiveTheSameDance) {
    const LevelSrc l = Level();
    const CharacterSrc ch = Character("c0", "voices");
    // Comparing the full text is stricter than comparing signatures: a changed number or a
    // different order of keys fails too. Generation therefore must not depend on anything that
    // varies from call to call.
    EXPECT_EQ(DanceAnimation(l, ch, ch.animSoundConfig[1], FourOnTheFloor(8)).dump(),
              DanceAnimation(l, ch, ch.animSoundConfig[1], FourOnTheFloor(8)).dump());
}

// Resting reads as small, slow moves: no hop, a breath of a few percent, eyes that close.
TEST(Dance, IdleBreathesSlowlyAndDozes) {
    const LevelSrc l = Level();
    const ordered_json idle = IdleAnimation(l, Character("c0"));
    EXPECT_EQ(idle["name"], "Idle");
    const double dur = idle["duration"];
    EXPECT_GT(dur, 6.0);  // two breaths of several seconds, not a beat's bounce
    for (const auto& k : idle["bones"]["body"]["scale"]) {
        EXPECT_NEAR(k["x"].get<double>(), 1.0, 0.03);
        EXPECT_NEAR(k["y"].get<double>(), 1.0, 0.03);
    }
    for (const auto& k : idle["bones"]["body"]["translate"]) EXPECT_LE(std::abs(k["y"].get<double>()), 5.0);
    // Asked with contains because the animation is const, and indexing a const json object with a
    // missing key is undefined.
    EXPECT_FALSE(idle["bones"]["body"].contains("rotate"));
    bool closes = false;
    // Or-ed over all keys, so a single blink key anywhere in the idle is enough.
    for (const auto& k : idle["slots"]["eyes"]["attachment"]) closes |= k["name"] == "eyes_blink";
    EXPECT_TRUE(closes);
    // The two characters differ only in their id, so the id alone has to change the idle.
    EXPECT_NE(IdleAnimation(l, Character("c0")).dump(), IdleAnimation(l, Character("c1")).dump())
        << "performers resting in step";
}

TEST(Dance, CommittedLevelsGiveEveryCharacterItsOwnDances) {
    const ContentSources c = ParseSources(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content"));
    for (const LevelSrc& l : c.levels) {
        // Started afresh for each level: two characters on the same stage may not share a dance,
        // but the same dance in two different levels passes.
        std::set<std::string> seen;
        for (const CharacterSrc& ch : l.levelItems) {
            // Indexed below by variation, so this relies on one list of notes per entry of
            // animSoundConfig, in the same order.
            const auto notes = VariationNotes(c, l, ch);
            for (size_t v = 0; v < ch.animSoundConfig.size(); ++v)
                EXPECT_TRUE(seen.insert(DanceSignature(DanceAnimation(l, ch, ch.animSoundConfig[v], notes[v]))).second)
                    << l.modeId << " " << ch.id << " " << ch.animSoundConfig[v].animationName << " dances like another";
        }
    }
}

// A voice sings its notes: the mouth is open for each note's length (not a fixed beat
// fraction) and shaped by its syllable; a drummer's mouth keeps its shape.
struct VowelCase {
    const char* syllable;
    double x, y;  // the mouth's scale while the note sounds
};
class SingsItsSyllables : public testing::TestWithParam<VowelCase> {};
TEST_P(SingsItsSyllables, OpensForTheNoteShapedByItsVowel) {
    const auto [syllable, x, y] = GetParam();
    const LevelSrc l = Level();
    const CharacterSrc ch = Character("v0", "voices");
    NoteEvent held = Note(1.0, 0.8f);
    // From 1.0 this ends at 2.2, which is 2.4 beats at this tempo, so a mouth that closed on a
    // beat would miss it. The next note starts at 4.0, which leaves 3.0 in silence for the rest
    // check.
    held.length = 1.2;
    held.syllable = syllable;
    NoteEvent later = Note(4.0, 0.8f);
    later.syllable = "mm";
    const ordered_json a = DanceAnimation(l, ch, ch.animSoundConfig[0], {held, later});
    const ordered_json& shape = a["bones"]["mouth"]["scale"];
    EXPECT_NEAR(ValueAt(shape, 1.0, "x"), x, 1e-6);
    EXPECT_NEAR(ValueAt(shape, 1.0, "y"), y, 1e-6);
    EXPECT_NEAR(ValueAt(shape, 3.0, "x"), 1, 1e-6) << "at rest between notes";
    std::vector<std::pair<double, std::string>> mouth;
    for (const ordered_json& k : a["slots"]["mouth"]["attachment"]) mouth.emplace_back(k["time"], k["name"]);
    ASSERT_GE(mouth.size(), 2u);
    // Times are compared exactly, with no tolerance. It must also be the first key on the slot, so
    // a key at time 0 that sets the closed mouth would fail here.
    EXPECT_EQ(mouth[0], (std::pair<double, std::string>{1.0, "mouth_open"}));
    EXPECT_EQ(mouth[1], (std::pair<double, std::string>{2.2, "mouth"})) << "closes when the note ends";
}
// The shape for "mm" equals the resting scale, so for that case only the attachment keys show that
// the mouth opens. The syllable doubles as the test's name, so it must be unique and hold only
// characters that googletest accepts in names.
INSTANTIATE_TEST_SUITE_P(Dance, SingsItsSyllables,
                         testing::Values(VowelCase{"oo", 0.8, 1.25}, VowelCase{"la", 1.1, 1.2},
                                         VowelCase{"dee", 1.2, 0.9}, VowelCase{"mm", 1.0, 1.0}),
                         [](const auto& info) { return std::string(info.param.syllable); });

TEST(Dance, OnlyVoicesShapeTheirMouths) {
    const LevelSrc l = Level();
    // Gets the default family, "beats". The singing tests pass "voices", and that is what brings
    // in the mouth bone's timeline.
    const CharacterSrc ch = Character("d0");
    EXPECT_FALSE(DanceAnimation(l, ch, ch.animSoundConfig[0], FourOnTheFloor(8))["bones"].contains("mouth"));
}

// How alike two motions read: the same keys, a smaller copy, a shifted copy and an unrelated
// move, on one bone.
ordered_json Sway(double amp, double shift) {
    // Nine keys from 0 to 4 s trace a sine with a 2 s period, so two whole swings fit and the last
    // key repeats the first pose. With amp 10 and no shift the values run 0, 10, 0, -10 and so on.
    // The shift is a phase in radians, not seconds: 1.5 moves the curve by about 0.48 s, nearly a
    // quarter of a swing.
    ordered_json keys = ordered_json::array();
    for (int k = 0; k <= 8; ++k)
        keys.push_back({{"time", k * 0.5}, {"value", amp * std::sin(k * 0.5 * 3.14159265 + shift)}});
    // The doubled braces matter: a list of pairs becomes a json object, while a single pair on its
    // own would become a two-element array.
    return {{"name", "a"}, {"bones", {{"body", {{"rotate", keys}}}}}};
}
struct DistanceCase {
    const char* name;
    ordered_json other;
    bool alike;
};
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }
class PoseDistanceOf : public testing::TestWithParam<DistanceCase> {};
TEST_P(PoseDistanceOf, TellsAlikeFromOwnMoves) {
    const DistanceCase& c = GetParam();
    const double d = PoseDistance(Sway(10, 0), c.other, 4.0);
    // Compares two truth values, so one line checks both directions: alike cases must fall below
    // the threshold and the others must reach it.
    EXPECT_EQ(d < kAlikeDistance, c.alike) << "distance " << d;
    // AlikePairs measures a pair in one order only, which is enough just as long as the distance
    // is the same both ways round.
    EXPECT_NEAR(d, PoseDistance(c.other, Sway(10, 0), 4.0), 1e-9) << "symmetric";
}
// The cases mark out what the threshold has to separate. Shrinking a move to three quarters does
// not make it a new one, while shifting or mirroring it at full size does. The last case has no
// bones at all, so PoseDistance must also accept an animation without timelines.
INSTANTIATE_TEST_SUITE_P(Dance, PoseDistanceOf,
                         testing::Values(DistanceCase{"Same", Sway(10, 0), true},
                                         DistanceCase{"AtThreeQuarters", Sway(7.5, 0), true},
                                         DistanceCase{"HalfABeatLater", Sway(10, 1.5), false},
                                         DistanceCase{"Mirrored", Sway(-10, 0), false},
                                         DistanceCase{"StandingStill", ordered_json{{"name", "b"}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pairs of one set of dances closer than kAlikeDistance, named.
std::vector<std::string> AlikePairs(const std::vector<std::pair<std::string, ordered_json>>& dances, double loop) {
    std::vector<std::string> out;
    // Starting j after i visits each pair once and skips comparing a dance with itself, so four
    // dances give six comparisons. Fewer than two dances give an empty result.
    for (size_t i = 0; i < dances.size(); ++i)
        for (size_t j = i + 1; j < dances.size(); ++j) {
            const double d = PoseDistance(dances[i].second, dances[j].second, loop);
            if (d < kAlikeDistance)
                out.push_back(dances[i].first + " ~ " + dances[j].first + " (" + std::to_string(d) + ")");
        }
    return out;
}

// Stricter in kind than the signature test on the same levels: two dances can differ in their
// signatures and still look the same, so this one measures how far apart the poses are over the
// level's loop.
TEST(Dance, NoTwoDancesOfALevelMoveAlike) {
    const ContentSources c = ParseSources(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content"));
    for (const LevelSrc& l : c.levels) {
        std::vector<std::pair<std::string, ordered_json>> dances;
        for (const CharacterSrc& ch : l.levelItems) {
            const auto notes = VariationNotes(c, l, ch);
            for (size_t v = 0; v < ch.animSoundConfig.size(); ++v)
                dances.emplace_back(ch.id + "/" + ch.animSoundConfig[v].animationName,
                                    DanceAnimation(l, ch, ch.animSoundConfig[v], notes[v]));
        }
        // ADD_FAILURE does not end the test, so one run lists all the pairs that are too close, in
        // all levels.
        for (const std::string& pair : AlikePairs(dances, l.timeReset)) ADD_FAILURE() << l.modeId << ": " << pair;
    }
}

TEST(Dance, NoTwoMonsterBeatsMoveAlike) {
    const ContentSources c = ParseSources(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content"));
    ASSERT_TRUE(c.monsters.present);
    const BeatNotes notes = MonsterBeatNotes(c);
    // The body carries the whole monster's motion; the mouth its singing.
    for (const char* type : {"Body", "Mouth"}) {
        std::vector<std::pair<std::string, ordered_json>> dances;
        const ordered_json skeleton = BuildMonsterSkeleton(c.monsters, type, notes);
        for (const ordered_json& a : skeleton["animations"])
            if (a["name"] != "Idle") dances.emplace_back(a["name"].get<std::string>(), a);
        // Two dances are expected for each beat. Without this count, a skeleton that lacked
        // animations would pass, since the comparisons below would have little or nothing to
        // compare.
        ASSERT_EQ(dances.size(), 2 * c.monsters.beats.size());
        if (std::string(type) == "Body")
            for (const std::string& pair : AlikePairs(dances, c.monsters.music.timeReset)) ADD_FAILURE() << pair;
        else  // no two mouths open on the same grid
            for (size_t i = 0; i < dances.size(); ++i)
                for (size_t j = i + 1; j < dances.size(); ++j)
                    EXPECT_NE(dances[i].second["slots"].dump(), dances[j].second["slots"].dump())
                        << dances[i].first << " and " << dances[j].first << " open their mouths alike";
    }
}

// Each beat's monster holds its own prop ("prop_<beat>" on the body's prop slot, in every body
// skin) through both its dances, and moves it on its own notes; resting, it holds none.
TEST(Dance, EveryMonsterBeatHoldsItsPropAndMovesItOnItsNotes) {
    const ContentSources c = ParseSources(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content"));
    ASSERT_TRUE(c.monsters.present);
    const ordered_json skeleton = BuildMonsterSkeleton(c.monsters, "Body", MonsterBeatNotes(c));
    std::set<std::string> beats, regions;
    for (const MonsterBeatSrc& b : c.monsters.beats) beats.insert(b.name);
    for (const ordered_json& skin : skeleton["skins"])
        for (const std::string& beat : beats) {
            ASSERT_TRUE(skin["attachments"]["prop"].contains("prop_" + beat))
                << skin["name"] << " lacks " << beat << "'s prop";
            // Collected over all skins into one set, so a beat must show the same picture in each
            // skin. With three beats and two skins the set should hold three regions; a picture
            // per skin would make it six.
            regions.insert(skin["attachments"]["prop"]["prop_" + beat]["region"].get<std::string>());
        }
    EXPECT_EQ(regions.size(), beats.size()) << "one prop picture per beat";
    for (const ordered_json& a : skeleton["animations"]) {
        const std::string name = a["name"];
        SCOPED_TRACE(name);
        if (name == "Idle") {
            EXPECT_FALSE(a["slots"].contains("prop")) << "a resting monster holds no prop";
            continue;
        }
        // A dance is named after its beat, either exactly or with one extra character at the end.
        // The whole name is tried first, so a beat's own name is not cut short; for the other
        // dance the last character is dropped.
        const std::string beat = beats.count(name) ? name : name.substr(0, name.size() - 1);
        ASSERT_TRUE(beats.count(beat));
        const ordered_json& keys = a["slots"]["prop"]["attachment"];
        // A single key at time 0 puts the prop in hand for the whole dance, as there is no later
        // key that could swap it or take it away.
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0]["time"], 0);
        EXPECT_EQ(keys[0]["name"], "prop_" + beat);
        // The largest absolute value in any field of the prop bone's timelines, measured from zero
        // and not from the first key. A scale resting at 1 adds only 1, well below the 5 required
        // at the end.
        double moved = 0;
        ASSERT_TRUE(a["bones"].contains("prop"));
        for (const auto& [kind, k] : a["bones"]["prop"].items()) {
            ASSERT_GE(k.size(), 2u);
            for (const auto& [field, value] : k.front().items()) {
                if (field == "time" || field == "curve") continue;
                // Exact equality, without the 1e-3 tolerance the characters' dances get, so the
                // prop's last key has to repeat the first key's values to the digit.
                EXPECT_EQ(value, k.back()[field]) << kind << " " << field << ": not seamless";
            }
            for (const ordered_json& key : k) {
                for (const auto& [field, value] : key.items())
                    if (field != "time" && field != "curve") moved = std::max(moved, std::abs(value.get<double>()));
            }
        }
        EXPECT_GT(moved, 5.0) << "the prop never moves";
    }
}

}  // namespace
}  // namespace grooble::contentgen

// The naming ties of the Mix Monsters content: a small valid set of built assets, a table of
// broken ties each refused with the asset and the field named, the authoring check's lines,
// and the source checks of content/monsters.json.
#include <gtest/gtest.h>

#include <functional>

#include "tools/contentgen/MonsterSources.h"

namespace grooble::contentgen {
namespace {

using nlohmann::ordered_json;

// These tests build content as JSON in memory, break one thing at a time and look for the expected
// wording among the problems returned. The asset half starts from a fresh Valid() per case,
// applies the case's edit and hands the result to CheckMonsterTies. The source half edits
// monsters.json inside MonsterTexts, then runs the texts through ParseSources and CheckContent.
// Both halves have a test that the unedited data gives no problem, so what a broken case reports
// comes from its edit. Between them, two tests feed CheckSkinLines a mode table and skeleton
// pointers in step order.
ordered_json Choice(const std::string& type, const std::string& name, bool ads = false) {
    return {{"idPart", type}, {"partName", name}, {"iconOn", ""}, {"iconOff", ""}, {"isActiveAds", ads}};
}
// The label becomes the partName of partDataMain, while the names become the choices. The item
// template follows from the type, so Step("Eyes", ...) gets "MonsterItem_Eyes", the name the
// WrongItemTemplate case expects.
ordered_json Step(const std::string& type, const std::string& label, const std::vector<std::string>& names) {
    // Starting from array() keeps partsDataDecor an empty list, not null, when no names are given.
    ordered_json decor = ordered_json::array();
    for (const auto& n : names) decor.push_back(Choice(type, n));
    return {{"partDataMain", Choice(type, label)}, {"itemPrefab", "MonsterItem_" + type}, {"partsDataDecor", decor}};
}
// Skins and animations keep the order of the arguments, and table cases that edit by index rely on
// it. Each animation lasts 5.0 s, the beat loop length named in the BeatAnimationNotOneLoop
// message.
ordered_json Skeleton(const std::vector<std::string>& skins, const std::vector<std::string>& anims) {
    ordered_json s = ordered_json::array(), a = ordered_json::array();
    for (const auto& n : skins) s.push_back({{"name", n}, {"attachments", ordered_json::object()}});
    for (const auto& n : anims) a.push_back({{"name", n}, {"duration", 5.0}});
    // The extra pair of braces around the root bone matters: with it nlohmann::json builds an
    // array holding one object, with one pair fewer it would build a plain object.
    return {{"skeleton", {{"name", "t"}}}, {"bones", {{{"name", "root"}}}}, {"skins", s}, {"animations", a}};
}
// A base monster wears two parts here, Body at index 0 and Eyes at index 1. The BaseWears cases
// reach the eyes through dataParts[1], so the order must stay.
ordered_json Base(const std::string& name, const std::string& body, const std::string& eyes) {
    return {{"animName", name},
            {"dataParts", {{{"partType", "Body"}, {"skinName", body}}, {{"partType", "Eyes"}, {"skinName", eyes}}}}};
}

// The same strings serve as values in partSkeletons and as keys of the skeletons map, which is how
// a step type leads to its skeleton.
const std::string kBodySk = "skeletons/monsters/Body.json", kEyesSk = "skeletons/monsters/Eyes.json";

// Two worn steps and a Music step with two beats, one of them without an alternate clip.
MonsterAssets Valid() {
    // Steps sit at index 0 (Body), 1 (Eyes) and 2 (Music). The edits and the expected messages
    // below count on these positions, so a step added or moved here means changing both.
    MonsterAssets a;
    a.mode = {{"dataParts",
               {Step("Body", "Body", {"Blob", "Zed"}), Step("Eyes", "Eyes", {"Peep", "Wink"}),
                Step("Music", "Beat", {"Thump", "Hum"})}},
              {"partSkeletons", {{"Body", kBodySk}, {"Eyes", kEyesSk}}}};
    // Both skeletons get the resting animation plus a pair per beat: the beat's name and that name
    // with "2". Hum2 is present although Hum has no alternate clip. Thump must stay at index 1,
    // because a table case shortens animations[1] and expects Thump in the message.
    const std::vector<std::string> anims = {"Idle", "Thump", "Thump2", "Hum", "Hum2"};
    a.skeletons[kBodySk] = Skeleton({"Blob", "Zed"}, anims);
    a.skeletons[kEyesSk] = Skeleton({"Peep", "Wink"}, anims);
    // Base names match the two Body choices, and the skins they wear exist on the two skeletons.
    a.bases = {{"dataAnimInfos", {Base("Blob", "Blob", "Peep"), Base("Zed", "Zed", "Wink")}}};
    // An alternate clip is marked "_2" where an alternate animation is marked "2": Beats/Thump_2
    // goes with Thump2.
    a.clips = {"Beats/Thump", "Beats/Thump_2", "Beats/Hum"};
    return a;
}

// These are the names a choice may not take. "sp_kick" stands for a stage character's id, and none
// of the names used in Valid() is among them.
const std::vector<std::string> kReserved = {"DataMixMonsters", "IsOnMusic",        "IsOnSFX",
                                            "IsOnVibrate",     "TimeToOpenRating", "sp_kick"};

// Returns a reference into a.mode, so an assignment through it changes the assets under test.
// Decor(a, 1, 0) is the first Eyes choice, Peep.
ordered_json& Decor(MonsterAssets& a, int step, int k) { return a.mode["dataParts"][step]["partsDataDecor"][k]; }
// Removes the first animation of that name. A name that isn't there changes nothing, and the case
// would then fail with "broken content was accepted".
void DropAnimation(ordered_json& sk, const std::string& name) {
    auto& list = sk["animations"];
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)["name"] == name) {
            // Erasing invalidates the loop's iterator, so the function returns at once instead of
            // stepping on.
            list.erase(it);
            return;
        }
}

// The baseline for the table: if Valid() itself had a problem, a broken case could no longer be
// traced to its edit. Problems are added one by one so that a failure lists them all.
TEST(MonsterTies, ValidAssetsPass) {
    const auto problems = CheckMonsterTies(Valid(), kReserved);
    for (const auto& p : problems) ADD_FAILURE() << p;
}

struct TieCase {
    // Becomes part of the googletest case name, so it must be unique within the table and made of
    // letters and digits.
    const char* name;
    // A std::function rather than a plain function pointer, because ReservedName passes a lambda
    // that captures its key.
    std::function<void(MonsterAssets&)> edit;
    std::string message;  // expected to appear in one problem
};

class BrokenTie : public testing::TestWithParam<TieCase> {};

// One matching problem is enough, and others may stand beside it, since an edit can break several
// ties. Renaming the skin Wink, for example, leaves both the Eyes choice and the base monster Zed
// without it.
TEST_P(BrokenTie, IsRefusedWithAssetAndField) {
    MonsterAssets a = Valid();
    GetParam().edit(a);
    const auto problems = CheckMonsterTies(a, kReserved);
    // Stops here on an empty list, so accepted content is told apart from content refused with
    // different wording.
    ASSERT_FALSE(problems.empty()) << "broken content was accepted";
    std::string all;
    bool found = false;
    for (const auto& p : problems) {
        // The loop runs on after a match, so the failure text shows the complete list of problems.
        found |= p.find(GetParam().message) != std::string::npos;
        all += "\n  " + p;
    }
    EXPECT_TRUE(found) << "expected \"" << GetParam().message << "\" in:" << all;
}

// Renames the first Eyes choice to the key, hence the fixed dataParts[1].partsDataDecor[0] in the
// message. The lambda keeps the bare pointer and runs later, so the key must outlive the table;
// string literals do.
TieCase ReservedName(const char* name, const char* key) {
    return {name, [key](MonsterAssets& a) { Decor(a, 1, 0)["partName"] = key; },
            std::string("monsters/mode.json: dataParts[1].partsDataDecor[0].partName: \"") + key +
                "\" is a reserved preference key"};
}

// Indices in the messages count from 0 and describe the assets after the edit. In
// LastStepIsNotMusic, for instance, swapping steps 1 and 2 puts Eyes at index 2, which is why the
// message names Eyes there.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenTie,
    testing::Values(
        TieCase{
            "ChoiceWithoutSkin", [](MonsterAssets& a) { a.skeletons[kEyesSk]["skins"][1]["name"] = "Wonk"; },
            "monsters/mode.json: dataParts[1].partsDataDecor[1].partName: no skin \"Wink\" on skeletons/monsters/Eyes.json"},
        TieCase{"SkinNamesAreCaseSensitive", [](MonsterAssets& a) { Decor(a, 0, 1)["partName"] = "zed"; },
                "dataParts[0].partsDataDecor[1].partName: no skin \"zed\" on skeletons/monsters/Body.json"},
        TieCase{"BeatNotDancedByOnePart", [](MonsterAssets& a) { DropAnimation(a.skeletons[kEyesSk], "Hum"); },
                "skeletons/monsters/Eyes.json: animations: no animation \"Hum\" (beat Hum)"},
        TieCase{"BeatWithoutAlternateAnimation",
                [](MonsterAssets& a) { DropAnimation(a.skeletons[kBodySk], "Thump2"); },
                "skeletons/monsters/Body.json: animations: no animation \"Thump2\" (beat Thump, alternate)"},
        TieCase{"SkeletonWithoutIdle", [](MonsterAssets& a) { DropAnimation(a.skeletons[kEyesSk], "Idle"); },
                "skeletons/monsters/Eyes.json: animations: no animation \"Idle\""},
        TieCase{"BeatAnimationNotOneLoop",
                [](MonsterAssets& a) { a.skeletons[kBodySk]["animations"][1]["duration"] = 4.0; },
                "skeletons/monsters/Body.json: animations.Thump: lasts 4.000000 s, the beat loop is 5.000000 s"},
        TieCase{"BeatWithoutClip", [](MonsterAssets& a) { a.clips.erase("Beats/Hum"); },
                "monsters/mode.json: dataParts[2].partsDataDecor[1].partName: no beat clip \"Beats/Hum\""},
        TieCase{"BodyWithoutBaseMonster", [](MonsterAssets& a) { a.bases["dataAnimInfos"][1]["animName"] = "Zedd"; },
                "monsters/bases.json: dataAnimInfos: no base monster \"Zed\" for the Body choice"},
        TieCase{
            "BaseWearsMissingSkin",
            [](MonsterAssets& a) { a.bases["dataAnimInfos"][0]["dataParts"][1]["skinName"] = "Pop"; },
            "monsters/bases.json: dataAnimInfos[0].dataParts[1].skinName: no skin \"Pop\" on skeletons/monsters/Eyes.json"},
        TieCase{"BaseWearsTypeWithoutSkeleton",
                [](MonsterAssets& a) { a.bases["dataAnimInfos"][0]["dataParts"][1]["partType"] = "Hair"; },
                "monsters/bases.json: dataAnimInfos[0].dataParts[1].partType: no skeleton of part type \"Hair\""},
        TieCase{"TwoStepsShareAType",
                [](MonsterAssets& a) {
                    // Replacing the whole step keeps its idPart, item template and choice types in
                    // agreement on Body, so the step is consistent in itself and clashes with step
                    // 0.
                    a.mode["dataParts"][1] = Step("Body", "Body too", {"Blob"});
                    a.mode["dataParts"][1]["partsDataDecor"][0]["partName"] = "Zed";
                },
                "monsters/mode.json: dataParts[1].partDataMain.idPart: a second step of type Body"},
        TieCase{
            "LastStepIsNotMusic", [](MonsterAssets& a) { std::swap(a.mode["dataParts"][1], a.mode["dataParts"][2]); },
            "monsters/mode.json: dataParts[2].partDataMain.idPart: the last step is Eyes; it must be the Music step"},
        TieCase{"StepOfUnknownType",
                [](MonsterAssets& a) { a.mode["dataParts"][1]["partDataMain"]["idPart"] = "Nose"; },
                "monsters/mode.json: dataParts[1].partDataMain.idPart: not a part type \"Nose\""},
        TieCase{"ChoiceOfAnotherType", [](MonsterAssets& a) { Decor(a, 1, 0)["idPart"] = "Mouth"; },
                "monsters/mode.json: dataParts[1].partsDataDecor[0].idPart: Mouth in a Eyes step"},
        TieCase{
            "WrongItemTemplate", [](MonsterAssets& a) { a.mode["dataParts"][1]["itemPrefab"] = "MonsterItem"; },
            "monsters/mode.json: dataParts[1].itemPrefab: \"MonsterItem\", the item template of a Eyes step is \"MonsterItem_Eyes\""},
        TieCase{"WornStepWithoutSkeleton", [](MonsterAssets& a) { a.mode["partSkeletons"].erase("Eyes"); },
                "monsters/mode.json: partSkeletons.Eyes: missing: the Eyes step has no skeleton"},
        TieCase{"SkeletonFileMissing", [](MonsterAssets& a) { a.skeletons.erase(kEyesSk); },
                "monsters/mode.json: partSkeletons.Eyes: no skeleton \"skeletons/monsters/Eyes.json\""},
        TieCase{
            "ChoiceNameUsedTwice",
            [](MonsterAssets& a) {
                // Takes the name of the first Body choice. The Eyes skin is renamed with it, so
                // this choice still finds its skin and the shared name is what stands out.
                Decor(a, 1, 0)["partName"] = "Blob";
                a.skeletons[kEyesSk]["skins"][0]["name"] = "Blob";
            },
            "monsters/mode.json: dataParts[1].partsDataDecor[0].partName: \"Blob\" is also dataParts[0].partsDataDecor[0]"},
        TieCase{"BeatNamedIdle",
                [](MonsterAssets& a) {
                    // The matching clip is added as well, so the beat has its sound and the clash
                    // is with the resting animation's name.
                    Decor(a, 2, 1)["partName"] = "Idle";
                    a.clips.insert("Beats/Idle");
                },
                "dataParts[2].partsDataDecor[1].partName: \"Idle\" is the resting animation, not a beat"},
        TieCase{"BeatNameIsAnotherBeatsAlternate",
                [](MonsterAssets& a) {
                    // "Thump2" is what the beat Thump plus "2" gives, so one animation would have
                    // to serve two beats. The clip is added so that the beat doesn't lack its
                    // sound.
                    Decor(a, 2, 1)["partName"] = "Thump2";
                    a.clips.insert("Beats/Thump2");
                },
                "monsters/mode.json: dataParts: beat \"Thump2\" is also the alternate animation of beat \"Thump\""},
        ReservedName("ChoiceIsTheSavedMonstersKey", "DataMixMonsters"),
        ReservedName("ChoiceIsTheMusicKey", "IsOnMusic"), ReservedName("ChoiceIsTheSoundKey", "IsOnSFX"),
        ReservedName("ChoiceIsTheVibrateKey", "IsOnVibrate"), ReservedName("ChoiceIsTheRatingKey", "TimeToOpenRating"),
        ReservedName("ChoiceIsAStageCharacterId", "sp_kick")),
    [](const testing::TestParamInfo<TieCase>& i) { return std::string(i.param.name); });

// kReserved is written by hand; this test covers the function that builds the list from the stage
// levels. It looks for its seven names and lets further keys pass.
TEST(MonsterTies, ReservedKeysIncludeEveryStageCharacter) {
    ContentSources c;
    LevelSrc l;
    l.levelItems.resize(2);
    l.levelItems[0].id = "sp_kick";
    l.levelItems[1].id = "sp_bass";
    c.levels = {l};
    const auto keys = ReservedPreferenceKeys(c);
    for (const char* k :
         {"DataMixMonsters", "IsOnMusic", "IsOnSFX", "IsOnVibrate", "TimeToOpenRating", "sp_kick", "sp_bass"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
}

// Choices stand in another order than the skins, so matching has to go by name. Beta is left over,
// and the line carries the step's label "Peepers", not its type "Eyes".
TEST(CheckSkinLines, ThreeSkinsTwoChoicesGiveOneLine) {
    const ordered_json mode = {
        {"dataParts", {Step("Eyes", "Peepers", {"Gamma", "Alpha"}), Step("Music", "Beat", {"Thump"})}}};
    const ordered_json sk = Skeleton({"Alpha", "Beta", "Gamma"}, {});
    // The second argument holds a skeleton pointer per step, in step order. The null for the Music
    // step keeps the pairing and adds no line.
    EXPECT_EQ(CheckSkinLines(mode, {&sk, nullptr}), std::vector<std::string>{"Miss skin: Beta on part Peepers"});
}

// The check runs one way, from skins to choices: "Extra" has no skin and gives no line.
// CheckMonsterTies covers the other direction in its ChoiceWithoutSkin case.
TEST(CheckSkinLines, ChoicesWithoutSkinsSayNothing) {
    const ordered_json mode = {{"dataParts", {Step("Eyes", "Eyes", {"Alpha", "Beta", "Extra"})}}};
    const ordered_json sk = Skeleton({"Alpha", "Beta"}, {});
    EXPECT_TRUE(CheckSkinLines(mode, {&sk}).empty());
}

// ---- sources ----

SourceTexts MonsterTexts(const std::function<void(nlohmann::json&)>& edit) {
    using nlohmann::json;
    json stage = {{"familyLoudness", {{"beats", -22}, {"effects", -27}, {"melodies", -24}, {"voices", -24}}}};
    json instruments = {{"kit", {{"type", "gm_drums"}}}, {"keys", {{"type", "gm"}, {"program", 4}}}};
    // "beat" kicks on steps 0, 4, 8 and 12. "beat_snare" hits the same steps on another lane,
    // "late_kick" kicks on step 1, right after a kick of "beat", and "tune" has a "notes" lane
    // that the drum kit can't play. The unedited monsters use just "beat"; the rest wait for the
    // edits.
    json patterns = {{"beat", {{"lanes", {{"kick", "x . . . x . . . x . . . x . . ."}}}}},
                     {"beat_snare", {{"lanes", {{"snare", "x . . . x . . . x . . . x . . ."}}}}},
                     {"late_kick", {{"lanes", {{"kick", ". x . . . . . . . . . . . . . ."}}}}},
                     {"tune", {{"lanes", {{"notes", "c0 _ . c1 . . c2 . C _ _ . p3 . c-1 ."}}}}}};
    // The loop length fits the tempo: 2 bars of 4 beats at 96 bpm are 8 * 60 / 96 = 5.0 s, equal
    // to timeReset.
    json monsters = {
        {"music", {{"bpm", 96}, {"bars", 2}, {"timeReset", 5.0}, {"key", "C major"}, {"chords", {"C", "F"}}}},
        {"parts", {{"Eyes", {{{"name", "Peep"}, {"style", "googly"}}}}}},
        {"beats",
         {{{"name", "Thump"}, {"family", "beats"}, {"instrument", "kit"}, {"pattern", "beat"}, {"dance", "bounce"}}}}};
    // An empty function means no edit, and calling one would throw std::bad_function_call. The
    // edit runs before the texts are dumped and reaches monsters.json alone.
    if (edit) edit(monsters);
    return {{"stage.json", stage.dump()},
            {"instruments.json", instruments.dump()},
            {"patterns.json", patterns.dump()},
            {"monsters.json", monsters.dump()}};
}

struct SourceCase {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    const char* message;
};
class BrokenMonsterSource : public testing::TestWithParam<SourceCase> {};

// The empty braces become an empty edit function, so this checks the sources as MonsterTexts
// builds them.
TEST(MonsterSourcesCheck, ValidSourcesPass) {
    for (const auto& p : CheckContent(ParseSources(MonsterTexts({})))) ADD_FAILURE() << p;
}

// The message is sought among CheckContent's problems, so an edit must leave sources that
// ParseSources accepts; an exception from parsing fails the case.
TEST_P(BrokenMonsterSource, IsRefusedWithTheField) {
    const auto problems = CheckContent(ParseSources(MonsterTexts(GetParam().edit)));
    std::string all;
    bool found = false;
    for (const auto& p : problems) {
        found |= p.find(GetParam().message) != std::string::npos;
        all += "\n  " + p;
    }
    EXPECT_TRUE(found) << "expected \"" << GetParam().message << "\" in:" << all;
}

// Two cases rest on arithmetic. At 100 bpm the 8 beats take 4.8 s, not the 5.0 s of timeReset. On
// the 1/128 s grid 5.0 s is 640 steps, while 5.001 s is 640.128 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenMonsterSource,
    testing::Values(
        SourceCase{"LoopNotTwoBarsOfTheTempo", [](nlohmann::json& m) { m["music"]["bpm"] = 100; },
                   "monsters.json: music.bars: loop length 4.800000 s differs from timeReset 5.000000 s"},
        SourceCase{"LoopOffTheStepGrid", [](nlohmann::json& m) { m["music"]["timeReset"] = 5.001; },
                   "monsters.json: music.timeReset: not a positive multiple of 1/128 s"},
        SourceCase{"UnknownStyle", [](nlohmann::json& m) { m["parts"]["Eyes"][0]["style"] = "laser"; },
                   "monsters.json: parts.Eyes[0].style: unknown style \"laser\""},
        SourceCase{"BeatWithUnknownPattern", [](nlohmann::json& m) { m["beats"][0]["pattern"] = "nope"; },
                   "monsters.json: beats[0].pattern: unknown pattern \"nope\""},
        SourceCase{"BeatPatternNotForItsInstrument", [](nlohmann::json& m) { m["beats"][0]["pattern"] = "tune"; },
                   "monsters.json: beats[0].pattern: pattern \"tune\" lane \"notes\" does not suit instrument \"kit\""},
        SourceCase{"BeatNameNotAPathName", [](nlohmann::json& m) { m["beats"][0]["name"] = "Big Beat"; },
                   "monsters.json: beats[0].name: \"Big Beat\" must be letters, digits and _"},
        SourceCase{"UnknownDance", [](nlohmann::json& m) { m["beats"][0]["dance"] = "moonwalk"; },
                   "monsters.json: beats[0].dance: unknown dance \"moonwalk\""},
        SourceCase{"AlternatePlaysTheBeatAgain", [](nlohmann::json& m) { m["beats"][0]["pattern2"] = "beat"; },
                   "monsters.json: beats[0].pattern2: the alternate plays the beat's pattern again"},
        SourceCase{"AlternateKeepsTheRhythm", [](nlohmann::json& m) { m["beats"][0]["pattern2"] = "beat_snare"; },
                   "monsters.json: beats[0].pattern2: pattern \"beat_snare\" keeps the rhythm of \"beat\""},
        SourceCase{
            "KicksFlam",
            [](nlohmann::json& m) {
                // Appended after Thump, so it is beats[1]. Its pattern is a known one that suits
                // the kit; the refusal comes from comparing two beats, with this kick on step 1
                // and Thump's on step 0.
                m["beats"].push_back({{"name", "Late"},
                                      {"family", "beats"},
                                      {"instrument", "kit"},
                                      {"pattern", "late_kick"},
                                      {"dance", "hop"}});
            },
            "monsters.json: beats[1].pattern: kick at step 1 sits a sixteenth from a kick of beat \"Thump\" (pattern)"}),
    [](const testing::TestParamInfo<SourceCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace grooble::contentgen

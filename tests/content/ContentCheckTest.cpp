// Checks of the content sources: a table of broken sources and the message each gives,
// and the committed content passing them.
#include <gtest/gtest.h>

#include <functional>

#include "tools/contentgen/Notes.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {
namespace {

using nlohmann::json;

// A small valid source set: one level of 16 characters, four per family, each with two
// variations of its own rhythm; the tunes are two-bar phrases with notes off the chord.
SourceTexts ValidTexts(const std::function<void(json& stage, json& level, json& patterns)>& edit = {}) {
    // The stage count of 2 has to agree with the two levelBackgroundMode entries below. The
    // StageShowsMoreBackgrounds case raises it to 3 and the level is then refused.
    json stage = {{"stageBackgroundImages", 2},
                  {"familyLoudness", {{"beats", -22}, {"effects", -27}, {"melodies", -24}, {"voices", -24}}}};
    // Only these two instruments exist here: the first four characters play "kit" and the other
    // twelve play "keys". The edit callback does not receive this object, so tests that change an
    // instrument parse its text again.
    json instruments = {{"kit", {{"type", "gm_drums"}}}, {"keys", {{"type", "gm"}, {"program", 4}}}};
    // A lane is either one string for a single bar or an array with one string per bar, and each
    // bar holds 16 tokens. The kick of "beat" falls on steps 0, 4, 8 and 12, that of "beat2" on 0,
    // 3, 6, 8, 10 and 14, which is enough difference for the second variation to count as its own
    // rhythm. The two-bar tunes divide the four-bar loop evenly.
    json patterns = {
        {"beat", {{"lanes", {{"kick", "x . . . x . . . x . . . x . . ."}}}}},
        {"beat2", {{"lanes", {{"kick", "x . . x . . x . x . x . . . x ."}}}}},
        {"tune",
         {{"lanes", {{"notes", {"c0 _ . c1 . . c2 . C _ _ . p3 . c-1 .", "c2 _ . s3 . . c0 . C _ _ . s1+ . c1 ."}}}}}},
        {"tune2",
         {{"lanes", {{"notes", {"c3 . c2 . c1 . c0 . c3 . c2 . c1 . s6 .", "c3 _ _ _ c2 _ _ _ c1 _ _ _ c0 _ _ _"}}}}}}};
    json items = json::array();
    // The order matters: index i / 4 below gives c0 to c3 the beats, c4 to c7 the effects, c8 to
    // c11 the melodies and c12 to c15 the voices. Expected messages further down name ids and
    // indexes that rely on this layout.
    const char* fams[] = {"beats", "effects", "melodies", "voices"};
    for (int i = 0; i < 16; ++i) {
        const std::string id = "c" + std::to_string(i);
        // Drum lanes do not suit a melodic instrument, so the instrument and both patterns have to
        // switch together on this flag.
        const bool drums = i < 4;
        items.push_back({{"id", id},
                         {"family", fams[i / 4]},
                         {"instrument", drums ? "kit" : "keys"},
                         {"iconOn", id + "_on"},
                         {"iconOff", id + "_off"},
                         {"skinName", id},
                         {"animSoundConfig",
                          {{{"animationName", "Sound_1"}, {"sound", drums ? "beat" : "tune"}},
                           {{"animationName", "Sound_2"}, {"sound", drums ? "beat2" : "tune2"}}}}});
    }
    // The tempo, bars and timeReset have to agree: 4 bars of 4 beats at 120 bpm last 16 * 0.5 =
    // 8.0 seconds. Changing one of them alone makes the loop length check refuse the level.
    json level = {{"modeId", "test_level"},
                  {"iconSelectMode", "mode_test"},
                  {"bpm", 120},
                  {"bars", 4},
                  {"timeReset", 8.0},
                  {"key", "C major"},
                  {"chords", {"C", "Am", "F", "G"}},
                  {"levelBackgroundMode", {"bg0", "bg1"}},
                  {"levelItems", items}};
    // The edit runs on the complete valid set and before anything is dumped to text. An edit can
    // therefore reach any field of these three objects, and what it writes passes through the
    // parser just as a source file would.
    if (edit) edit(stage, level, patterns);
    // The keys are paths relative to the content directory. They show up in messages, as
    // "(levels/1_test.json)" does, so renaming one changes the expected texts.
    return {{"stage.json", stage.dump()},
            {"instruments.json", instruments.dump()},
            {"patterns.json", patterns.dump()},
            {"levels/1_test.json", level.dump()}};
}

// Content that parses but breaks a rule comes back as a list of messages, empty when all is well.
// Text that cannot be parsed, or a field of the wrong type, makes ParseSources throw a
// ContentError instead, so those cases are tested separately at the end.
std::vector<std::string> Problems(const SourceTexts& t) { return CheckContent(ParseSources(t)); }

// This is the baseline of the tables below: each broken case changes this set, so its message can
// be put down to the edit only while the unedited set gives no problems.
TEST(ContentCheck, ValidSourcesPass) { EXPECT_TRUE(Problems(ValidTexts()).empty()); }

// Each problem is added as a failure of its own, so one run lists everything wrong with the
// content directory and does not stop at the first message.
TEST(ContentCheck, CommittedContentPasses) {
    const auto problems = Problems(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content"));
    for (const auto& p : problems) ADD_FAILURE() << p;
}

// Characters of a level tell apart by their shapes, faces and parts, not by colour alone.
TEST(ContentCheck, CommittedCharactersOfALevelDifferInMoreThanColour) {
    // Only parsing happens here, since the appearance comparison is made by the test itself and
    // not by CheckContent.
    const ContentSources c = ParseSources(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content"));
    // Joins every compared trait except colour into one key. The slashes keep neighbouring fields
    // apart, so "ab" with "c" and "a" with "bc" give different keys.
    auto look = [](const ArtSrc& a) {
        return a.shape + "/" + a.eyes + "/" + a.mouth + "/" + a.hat + "/" + a.pattern + "/" + a.brows + "/" + a.nose +
               (a.cheeks ? "/cheeks" : "");
    };
    // Starting k at i + 1 compares each pair of a level once and no character with itself.
    // Characters of different levels are not compared, so they may share a look.
    for (const LevelSrc& l : c.levels)
        for (size_t i = 0; i < l.levelItems.size(); ++i)
            for (size_t k = i + 1; k < l.levelItems.size(); ++k)
                EXPECT_NE(look(l.levelItems[i].art), look(l.levelItems[k].art))
                    << l.modeId << ": " << l.levelItems[i].id << " and " << l.levelItems[k].id
                    << " differ only in colour";
}

// One row of the table: the edit turns the valid sources into broken ones, and the message is a
// fragment that has to come back.
struct BrokenCase {
    const char* name;
    // The arguments are references to the live objects inside ValidTexts, so an edit works by
    // changing them in place and returns nothing.
    std::function<void(json& stage, json& level, json& patterns)> edit;
    const char* message;  // expected to appear in one problem
};

// The fixture holds no state; it ties the parameter type to the TEST_P below and to the suite name
// used when the table is instantiated.
class BrokenContent : public testing::TestWithParam<BrokenCase> {};

// The message has to be found within a single problem, as a substring. Other problems may appear
// beside it, because one edit can break several rules. Accepted content ends the test at the
// assertion, and otherwise a mismatch prints all the problems that did come back.
TEST_P(BrokenContent, IsRefusedWithAssetAndField) {
    const auto problems = Problems(ValidTexts(GetParam().edit));
    ASSERT_FALSE(problems.empty()) << "content was accepted";
    bool found = false;
    for (const auto& p : problems) found |= p.find(GetParam().message) != std::string::npos;
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    EXPECT_TRUE(found) << "expected \"" << GetParam().message << "\" in:" << all;
}

// Returns a reference into the level, so an assignment through it changes the level itself. The
// index has to be 0 to 15: on a non-const array nlohmann's operator[] fills up with nulls past the
// end and reports no error.
json& Item(json& level, int i) { return level["levelItems"][i]; }

// Indexes in messages count from 0. With bars set to 3, a variation lasts 3 * 4 * 0.5 = 6 seconds
// against a timeReset of 8. Moving c4 into the beats makes five there. A hold at the first step
// may tie over from the bar before, or from the loop's end, so those cases need a rest in that
// place. Erasing the second bar of "tune" leaves 8 of 16 melodic variations on one bar, 50 % where
// 40 % is the limit. GoogleTest needs the case names to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenContent,
    testing::Values(
        BrokenCase{"LoopLongerThanTimeReset",
                   [](json&, json& l, json&) { Item(l, 5)["animSoundConfig"][1]["bars"] = 3; },
                   "level \"test_level\" item \"c5\": levelItems[5].animSoundConfig[1].bars: loop length 6.000000 s "
                   "differs from timeReset 8.000000 s"},
        BrokenCase{
            "LevelBarsDisagreeWithTimeReset", [](json&, json& l, json&) { l["timeReset"] = 10.0; },
            "level \"test_level\" (levels/1_test.json): bars: loop length 8.000000 s differs from timeReset 10.000000 s"},
        BrokenCase{"TimeResetOffTheStepGrid",
                   [](json&, json& l, json&) {
                       // 8.001 * 128 is 1024.128, not a whole number of steps, whereas 8.0 * 128
                       // is exactly 1024.
                       l["timeReset"] = 8.001;
                       // Slows the tempo by the same ratio, so that four bars again last 8.001
                       // seconds. The loop length then still agrees with timeReset, and the step
                       // grid is the rule left to refuse the level.
                       l["bpm"] = 120.0 * 8 / 8.001;
                   },
                   "timeReset: not a multiple of 1/128 s"},
        BrokenCase{"VariationWithoutClip",
                   [](json&, json& l, json&) { Item(l, 2)["animSoundConfig"][0].erase("sound"); },
                   "item \"c2\": levelItems[2].animSoundConfig[0].sound: variation has no clip"},
        BrokenCase{"VariationWithoutAnimation",
                   [](json&, json& l, json&) { Item(l, 9)["animSoundConfig"][1]["animationName"] = ""; },
                   "item \"c9\": levelItems[9].animSoundConfig[1].animationName: variation has no animation"},
        BrokenCase{"EmptyAnimSoundConfig", [](json&, json& l, json&) { Item(l, 3)["animSoundConfig"] = json::array(); },
                   "item \"c3\": levelItems[3].animSoundConfig: empty: no loop variation"},
        BrokenCase{"IdIsPreferenceKeyMixes", [](json&, json& l, json&) { Item(l, 0)["id"] = "DataMixMonsters"; },
                   "levelItems[0].id: id equals the preference key \"DataMixMonsters\""},
        BrokenCase{"IdIsPreferenceKeyMusic", [](json&, json& l, json&) { Item(l, 1)["id"] = "IsOnMusic"; },
                   "levelItems[1].id: id equals the preference key \"IsOnMusic\""},
        BrokenCase{"IdIsPreferenceKeySfx", [](json&, json& l, json&) { Item(l, 1)["id"] = "IsOnSFX"; },
                   "id equals the preference key \"IsOnSFX\""},
        BrokenCase{"IdIsPreferenceKeyVibrate", [](json&, json& l, json&) { Item(l, 1)["id"] = "IsOnVibrate"; },
                   "id equals the preference key \"IsOnVibrate\""},
        BrokenCase{"IdIsPreferenceKeyRating", [](json&, json& l, json&) { Item(l, 1)["id"] = "TimeToOpenRating"; },
                   "id equals the preference key \"TimeToOpenRating\""},
        BrokenCase{"DuplicateId", [](json&, json& l, json&) { Item(l, 7)["id"] = "c6"; },
                   "item \"c6\": levelItems[7].id: id not unique within the level"},
        BrokenCase{"MissingIconOn", [](json&, json& l, json&) { Item(l, 4).erase("iconOn"); },
                   "item \"c4\": levelItems[4].iconOn: missing icon"},
        BrokenCase{"MissingIconOff", [](json&, json& l, json&) { Item(l, 4)["iconOff"] = ""; },
                   "item \"c4\": levelItems[4].iconOff: missing icon"},
        BrokenCase{"MissingSkin", [](json&, json& l, json&) { Item(l, 12)["skinName"] = "   "; },
                   "item \"c12\": levelItems[12].skinName: missing skin"},
        BrokenCase{"TooFewBackgrounds", [](json&, json& l, json&) { l["levelBackgroundMode"] = {"bg0"}; },
                   "levelBackgroundMode: 1 entries, the stage screen shows 2"},
        BrokenCase{"StageShowsMoreBackgrounds", [](json& s, json&, json&) { s["stageBackgroundImages"] = 3; },
                   "levelBackgroundMode: 2 entries, the stage screen shows 3"},
        BrokenCase{"UnknownPattern", [](json&, json& l, json&) { Item(l, 8)["animSoundConfig"][0]["sound"] = "nope"; },
                   "levelItems[8].animSoundConfig[0].sound: unknown pattern \"nope\""},
        BrokenCase{"PatternBarTooShort", [](json&, json&, json& p) { p["beat"]["lanes"]["kick"] = "x . . x"; },
                   "pattern \"beat\": lanes.kick[0]: 4 steps, expected 16"},
        BrokenCase{"PatternBadToken",
                   [](json&, json&, json& p) { p["tune"]["lanes"]["notes"] = "c0 q . . . . . . . . . . . . . ."; },
                   "pattern \"tune\": lanes.notes[0]: unknown token \"q\""},
        BrokenCase{"DrumPatternOnMelodicInstrument",
                   [](json&, json& l, json&) { Item(l, 8)["animSoundConfig"][0]["sound"] = "beat"; },
                   "pattern \"beat\" lane \"kick\" does not suit instrument \"keys\""},
        BrokenCase{"FamilyNotFour", [](json&, json& l, json&) { Item(l, 4)["family"] = "beats"; },
                   "levelItems: 5 characters in family \"beats\", expected 4"},
        BrokenCase{"UnknownFamily", [](json&, json& l, json&) { Item(l, 4)["family"] = "drums"; },
                   "levelItems[4].family: unknown family \"drums\""},
        BrokenCase{"UnknownInstrument", [](json&, json& l, json&) { Item(l, 10)["instrument"] = "tuba"; },
                   "levelItems[10].instrument: unknown instrument \"tuba\""},
        BrokenCase{"MissingModeIcon", [](json&, json& l, json&) { l.erase("iconSelectMode"); },
                   "iconSelectMode: missing mode icon"},
        BrokenCase{"UnknownKey", [](json&, json& l, json&) { l["key"] = "H major"; },
                   "level \"test_level\": key: bad note name \"H major\""},
        BrokenCase{"UnknownChord", [](json&, json& l, json&) { l["chords"][2] = "Xm"; },
                   "level \"test_level\": chords: bad note name \"Xm\""},
        BrokenCase{
            "ScaleDegreeWithoutNumber",
            [](json&, json&, json& p) { p["tune"]["lanes"]["notes"][0] = "s- _ . c1 . . c2 . C _ _ . p3 . c-1 ."; },
            "pattern \"tune\": lanes.notes[0]: unknown token \"s-\""},
        BrokenCase{
            "TwoAlterations",
            [](json&, json&, json& p) { p["tune"]["lanes"]["notes"][1] = "c2 _ . s3++ . . c0 . C _ _ . s1+ . c1 ."; },
            "pattern \"tune\": lanes.notes[1]: unknown token \"s3++\""},
        BrokenCase{
            "AccentOnARest",
            [](json&, json&, json& p) { p["tune"]["lanes"]["notes"][1] = "c2 _ .! s3 . . c0 . C _ _ . s1+ . c1 ."; },
            "unknown token \".!\""},
        BrokenCase{
            "HoldAtTheLoopStart",
            [](json&, json&, json& p) { p["tune"]["lanes"]["notes"][0] = "_ _ . c1 . . c2 . C _ _ . p3 . c-1 ."; },
            "pattern \"tune\": lanes.notes[0]: \"_\" at step 0 holds nothing"},
        BrokenCase{"HoldAfterARest",
                   [](json&, json&, json& p) { p["beat"]["lanes"]["kick"] = "x . . . x . . . x . _ . x . . ."; },
                   "pattern \"beat\": lanes.kick[0]: \"_\" at step 10 holds nothing"},
        BrokenCase{
            "TieAfterARestAcrossTheBarLine",
            [](json&, json&, json& p) { p["tune2"]["lanes"]["notes"][1] = "_ _ _ _ c2 _ _ _ c1 _ _ _ c0 _ _ _"; },
            "pattern \"tune2\": lanes.notes[1]: \"_\" at step 0 holds nothing"},
        BrokenCase{
            "PhraseNotDividingTheLoop",
            [](json&, json&, json& p) { p["tune2"]["lanes"]["notes"].push_back("c0 . . . . . . . . . . . . . . ."); },
            "item \"c8\": levelItems[8].animSoundConfig[1].sound: pattern \"tune2\" lane \"notes\" is a phrase of 3 bars, "
            "which does not divide the loop of 4 bars"},
        BrokenCase{"SecondVariationPlaysTheFirst",
                   [](json&, json& l, json&) { Item(l, 9)["animSoundConfig"][1]["sound"] = "tune"; },
                   "item \"c9\": levelItems[9].animSoundConfig[1].sound: plays the pattern of Sound_1 again"},
        BrokenCase{
            "SecondVariationKeepsTheRhythmOnOtherDrums",
            [](json&, json&, json& p) {
                // Replaces the whole lanes object, so the kick lane is gone and a snare plays on
                // 0, 4, 8 and 12, the very steps of the kick in "beat". The comparison looks at
                // onsets and not at which drum plays them, hence 0.0 % differ.
                p["beat2"]["lanes"] = {{"snare", "x . . . x . . . x . . . x . . ."}};
            },
            "levelItems[0].animSoundConfig[1].sound: pattern \"beat2\" keeps the rhythm of \"beat\" (0.0 % of the onsets differ"},
        BrokenCase{"SecondVariationReordersTheNotes",
                   [](json&, json&, json& p) {
                       // Both bars keep the tokens of "tune" in another order, with onsets on
                       // steps 0, 3, 6, 8, 12 and 14 and the holds in the same places. New pitches
                       // on an old rhythm do not make a second variation.
                       p["tune2"]["lanes"]["notes"] = {"c2 _ . c0 . . c1 . C _ _ . c-1 . p3 .",
                                                       "c1 _ . c0 . . s3 . C _ _ . c2 . s1+ ."};
                   },
                   "pattern \"tune2\" keeps the rhythm of \"tune\""},
        BrokenCase{
            "FewNotesOffTheChord",
            [](json&, json&, json& p) {
                // Puts chord tones in place of s3 and s1+. What is left off the chord comes from
                // p3 in the first bar, which counts once per loop for each of the 8 characters in
                // melodies and voices.
                p["tune"]["lanes"]["notes"][1] = "c2 _ . c1 . . c0 . C _ _ . c1 . c1 .";
                // Puts c0 in place of s6, so "tune2" has chord tones only. The total of 352 is 8
                // characters times 44 notes per loop: 20 from "tune", where the C tokens are not
                // counted, and 24 from "tune2". 8 of 352 is about 2 %.
                p["tune2"]["lanes"]["notes"][0] = "c3 . c2 . c1 . c0 . c3 . c2 . c1 . c0 .";
            },
            "level \"test_level\" (levels/1_test.json): levelItems: melodic notes off the chord 8 of 352, at least 10 %"},
        BrokenCase{"MostVariationsRepeatOneBar", [](json&, json&, json& p) { p["tune"]["lanes"]["notes"].erase(1); },
                   "levelItems: 8 of 16 melodic variations repeat one bar, at most 40 %"}),
    [](const testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

// A level's three combos: members of the level, a phrase of whole loops on its own pattern.
json Combos() {
    // The bars follow from the loops, at 4 bars per loop of this level, so a combo stays
    // consistent unless a case changes one of the two. The id doubles as the name.
    auto combo = [](const char* id, std::vector<std::string> members, int loops) {
        return json{{"id", id},       {"name", id},        {"members", members},
                    {"loops", loops}, {"bars", 4 * loops}, {"parts", {{{"instrument", "keys"}, {"sound", "hook"}}}}};
    };
    // The three combos share no member and cover both allowed sizes, three and four, as well as
    // phrases of one loop and of two. Cases address them by position: 0 is the trio, 1 the
    // quartet, 2 the last.
    return {combo("trio", {"c0", "c4", "c8"}, 1), combo("quartet", {"c1", "c5", "c9", "c12"}, 2),
            combo("pair_and_one", {"c2", "c6", "c13"}, 1)};
}
// Builds on ValidTexts by passing it an edit that adds the combos and their pattern, then runs the
// caller's edit on top. The caller therefore starts from combos that pass, and can change both
// them and the patterns.
SourceTexts WithCombos(const std::function<void(json& combos, json& patterns)>& edit = {}) {
    // Capturing by reference is enough because ValidTexts calls the lambda before it returns and
    // the caller's edit is alive until then.
    return ValidTexts([&](json&, json& l, json& p) {
        // A phrase of two bars divides both the 4 bars of a one-loop combo and the 8 bars of the
        // quartet. No character plays this pattern.
        p["hook"] = {
            {"lanes", {{"notes", {"s4 _ s2 _ s0 _ _ . s2 _ s4 _ s7 _ _ .", "s5 _ s4 _ s2 _ _ . s0 _ _ _ . . . ."}}}}};
        l["combos"] = Combos();
        // This comes after the combos are stored in the level, and passes a reference to the
        // stored array, so the changes end up in the dumped text.
        if (edit) edit(l["combos"], p);
    });
}

// The baseline for the combo table: without it, a message expected there could come from the
// shared setup and not from the edit.
TEST(ContentCheck, ValidCombosPass) {
    const auto problems = Problems(WithCombos());
    for (const auto& p : problems) ADD_FAILURE() << p;
}

// A row of the combo table. It differs from BrokenCase in that the edit sees the combos array and
// the patterns, not the stage or the rest of the level.
struct ComboCase {
    const char* name;
    std::function<void(json& combos, json& patterns)> edit;
    const char* message;
};
class BrokenCombo : public testing::TestWithParam<ComboCase> {};

// Searches all problems joined into one string, each on a line of its own. If the content is
// accepted the string is empty and the search fails, so no separate check for acceptance is
// needed.
TEST_P(BrokenCombo, IsRefusedNamingTheComboAndField) {
    const auto problems = Problems(WithCombos(GetParam().edit));
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    EXPECT_NE(all.find(GetParam().message), std::string::npos)
        << "expected \"" << GetParam().message << "\" in:" << all;
}

// With 6 bars the quartet's phrase lasts 12 seconds where its 2 loops of 8 seconds need 16. A
// third bar pushed onto the hook no longer divides the trio's 4 bars. Erasing one combo leaves 2
// where a level has to have 3.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenCombo,
    testing::Values(
        ComboCase{
            "MemberOfNoCharacterOfTheLevel", [](json& c, json&) { c[0]["members"][2] = "c99"; },
            "level \"test_level\" combo \"trio\": combos[0].members: no character \"c99\" in level \"test_level\""},
        ComboCase{"PhraseShorterThanItsLoops", [](json& c, json&) { c[1]["bars"] = 6; },
                  "combo \"quartet\": combos[1].bars: phrase length 12.000000 s is not 2 loops of 8.000000 s"},
        ComboCase{"PhraseOfNoWholeLoop",
                  [](json& c, json&) {
                      // Loops and bars go to zero together, so the phrase length still equals its
                      // loops and the range of 1 to 4 loops is the rule that is broken.
                      c[0]["loops"] = 0;
                      c[0]["bars"] = 0;
                  },
                  "combos[0].loops: must be 1 to 4 loops"},
        ComboCase{"TwoMembers",
                  [](json& c, json&) {
                      // A braced pair of plain strings becomes a JSON array of two ids. nlohmann
                      // builds an object only when every element is itself a pair that starts with
                      // a string.
                      c[2]["members"] = {"c2", "c6"};
                  },
                  "combos[2].members: 2 members, expected 3 or 4"},
        ComboCase{"FiveMembers", [](json& c, json&) { c[1]["members"].push_back("c14"); },
                  "combos[1].members: 5 members, expected 3 or 4"},
        ComboCase{"MemberTwice", [](json& c, json&) { c[0]["members"][1] = "c0"; },
                  "combos[0].members: a member named twice"},
        ComboCase{"SameMembersAsAnother", [](json& c, json&) { c[2]["members"] = c[0]["members"]; },
                  "combos[2].members: the same members as another combo"},
        ComboCase{"IdOfACharacter", [](json& c, json&) { c[0]["id"] = "c3"; }, "id equals the character id \"c3\""},
        ComboCase{"IdOfAPreferenceKey", [](json& c, json&) { c[0]["id"] = "IsOnMusic"; },
                  "id equals the preference key \"IsOnMusic\""},
        ComboCase{"IdTwice", [](json& c, json&) { c[1]["id"] = "trio"; }, "combos[1].id: id used by another combo"},
        ComboCase{"NotThree", [](json& c, json&) { c.erase(2); }, "combos: 2 combos, a level hides 3"},
        ComboCase{"UnknownPhrasePattern", [](json& c, json&) { c[0]["parts"][0]["sound"] = "nope"; },
                  "combos[0].parts[0].sound: unknown pattern \"nope\""},
        ComboCase{"DrumPhraseOnAKeyboard", [](json& c, json&) { c[0]["parts"][0]["sound"] = "beat"; },
                  "pattern \"beat\" lane \"kick\" does not suit instrument \"keys\""},
        ComboCase{"PhraseLaneNotDividingIt",
                  [](json&, json& p) { p["hook"]["lanes"]["notes"].push_back("c0 . . . . . . . . . . . . . . ."); },
                  "lane \"notes\" is a phrase of 3 bars, which does not divide the phrase of 4 bars"},
        ComboCase{"BadLightColour", [](json& c, json&) { c[0]["light"] = "yellow"; },
                  "combos[0].light: \"yellow\" is not a #rrggbb colour"}),
    [](const testing::TestParamInfo<ComboCase>& i) { return std::string(i.param.name); });

// The sound of an instrument: the SoundFont it names, its layers and its loudness offset.
struct InstrumentCase {
    // Becomes the last part of the test's name, through the function at the end of the table.
    const char* name;
    json instrument;  // replaces "keys", which the melodic characters play
    const char* message;
};
class BrokenInstrument : public testing::TestWithParam<InstrumentCase> {};
// Swaps one instrument in the valid set by parsing its text, replacing the entry and dumping it
// again. The twelve characters from c4 on play "keys", so the replacement is in use and not just
// declared.
TEST_P(BrokenInstrument, IsRefusedNamingTheInstrumentAndField) {
    SourceTexts t = ValidTexts();
    json instruments = json::parse(t["instruments.json"]);
    // Replaces the entry as a whole: nothing of the old "keys" is merged in, so each case has to
    // give its own type and whatever that type needs.
    instruments["keys"] = GetParam().instrument;
    t["instruments.json"] = instruments.dump();
    std::string all;
    for (const auto& p : Problems(t)) all += "\n  " + p;
    EXPECT_NE(all.find(GetParam().message), std::string::npos)
        << "expected \"" << GetParam().message << "\" in:" << all;
}
// Loudness is an offset in dB from the family's target, so -15 passes the limit of 12 whatever the
// target is. The layer on "voice" is refused because of the instrument's type, before its program
// number could matter.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenInstrument,
    testing::Values(InstrumentCase{"UnknownSoundFont",
                                   {{"type", "gm"}, {"program", 4}, {"source", "sf_nowhere"}},
                                   "instrument \"keys\": source: unknown SoundFont \"sf_nowhere\""},
                    InstrumentCase{"UnknownLayerSoundFont",
                                   {{"type", "gm"}, {"program", 4}, {"layers", {{{"source", "nope"}, {"program", 5}}}}},
                                   "instrument \"keys\": layers[0].source: unknown SoundFont \"nope\""},
                    InstrumentCase{"LayerOnOwnSynthesis",
                                   {{"type", "voice"}, {"style", "scat"}, {"layers", {{{"program", 52}}}}},
                                   "instrument \"keys\": layers: only SoundFont instruments have layers"},
                    InstrumentCase{"LoudnessFarFromTheFamily",
                                   {{"type", "gm"}, {"program", 4}, {"loudness", -15}},
                                   "instrument \"keys\": loudness: more than 12 dB from its family's target"}),
    [](const testing::TestParamInfo<InstrumentCase>& i) { return std::string(i.param.name); });

// The accepting side of the table above: a named source, a small loudness offset and a layer from
// a second SoundFont are allowed together.
TEST(ContentCheck, LayeredInstrumentOnAnotherSoundFontPasses) {
    SourceTexts t = ValidTexts();
    json instruments = json::parse(t["instruments.json"]);
    instruments["keys"] = {{"type", "gm"},
                           {"program", 4},
                           {"source", "musescore"},
                           {"loudness", 1.5},
                           {"layers", {{{"source", "fluidr3"}, {"program", 5}, {"gain", -6}}}}};
    t["instruments.json"] = instruments.dump();
    // An empty list shows only that nothing was refused. The fields are read back below because a
    // parser that skipped them would pass here too.
    EXPECT_TRUE(Problems(t).empty());
    // Kept by value, as the parsed sources are a temporary that ends with this statement and a
    // reference into them would dangle.
    const InstrumentSrc keys = ParseSources(t).instruments.at("keys");
    // Has to stop the test on failure, since the lines below index the first layer.
    ASSERT_EQ(keys.layers.size(), 1u);
    EXPECT_EQ(keys.source, "musescore");
    EXPECT_EQ(keys.layers[0].source, "fluidr3");
    EXPECT_EQ(keys.layers[0].gain, -6);
}

// A track's bridge section plays on its level's bridge chords: a level without them refuses it.
TEST(ContentCheck, BridgeSectionNeedsTheLevelsBridgeChords) {
    // The section plays two characters that exist in the test level and asks for the bridge, so
    // the bridge chords are all it lacks.
    const json section = {{"loops", 8}, {"characters", {"c0", "c8"}}, {"bridge", true}};
    const json playlist = {
        {"dataSounds", {{{"id", "Track_1"}, {"name", "Test"}, {"level", "test_level"}, {"sections", {section}}}}}};
    SourceTexts texts = ValidTexts();
    // The valid set has no playlist and passes without one; adding this key is what brings the
    // track checks into play.
    texts["playlist.json"] = playlist.dump();
    const auto problems = Problems(texts);
    // Expecting exactly one problem proves that the rest of the track is in order. It also has to
    // be an assertion, because the next line reads the first element.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("sections[0].bridge: level \"test_level\" has no bridgeChords"), std::string::npos)
        << problems[0];
    // The set is built anew because the edit works on the objects before they become text. This
    // drops the playlist, so it has to be added again.
    texts = ValidTexts([](json&, json& l, json&) { l["bridgeChords"] = {"F", "G", "Em", "Am"}; });
    texts["playlist.json"] = playlist.dump();
    EXPECT_TRUE(Problems(texts).empty());
}

// Each level writes its own figures: a pattern a second level (or a monster beat) plays is
// refused where it is played the second time.
struct SharedCase {
    // Rows that leave the last member out get its default, an empty object, and so add no
    // patterns.
    const char* name;
    // A path beside those of ValidTexts, so the source joins the first level and does not replace
    // it.
    const char* file;
    json source;
    const char* message;
    json copies = json::object();  // patterns added under new names
};
class SharedPattern : public testing::TestWithParam<SharedCase> {};
TEST_P(SharedPattern, IsRefusedWhereItIsPlayedAgain) {
    // update() inserts the copies under their new names and leaves the existing patterns as they
    // are; with an empty object it changes nothing.
    SourceTexts texts = ValidTexts([](json&, json&, json& p) { p.update(GetParam().copies); });
    texts[GetParam().file] = GetParam().source.dump();
    std::string all;
    bool found = false;
    for (const auto& p : Problems(texts)) {
        found |= p.find(GetParam().message) != std::string::npos;
        all += "\n  " + p;
    }
    EXPECT_TRUE(found) << "expected \"" << GetParam().message << "\" in:" << all;
}
// Makes a second level from the valid one with its own modeId and icon names. The character ids
// stay the same, as they have to be unique only within a level. With no argument the items play
// the very same patterns; with a suffix they ask for names that Copies has to supply with the same
// suffix, or the patterns would be unknown.
json OtherLevel(const std::string& renamed = "") {
    json l = json::parse(ValidTexts()["levels/1_test.json"]);
    l["modeId"] = "other_level";
    for (json& item : l["levelItems"]) {
        item["iconOn"] = item["iconOn"].get<std::string>() + "2";
        item["iconOff"] = item["iconOff"].get<std::string>() + "2";
        // Both variations are renamed, for example "tune" to "tune_copy" and "tune2" to
        // "tune2_copy".
        for (json& v : item["animSoundConfig"]) v["sound"] = v["sound"].get<std::string>() + renamed;
    }
    return l;
}
// Returns every pattern of the valid set under name plus suffix with its content untouched. The
// names then differ from the first level's, and only a comparison of the notes can tell that the
// figures are the same.
json Copies(const std::string& suffix) {
    // The result starts as an empty object, ready for insertion by name.
    json p = json::parse(ValidTexts()["patterns.json"]), out = json::object();
    for (const auto& [name, pattern] : p.items()) out[name + suffix] = pattern;
    return out;
}
// In the first case the shared pattern is found by its name, in the last by its notes. The monster
// music is consistent in itself, 2 bars of 4 beats at 96 bpm being 5.0 seconds, so its timing
// gives no cause for refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, SharedPattern,
    testing::Values(
        SharedCase{
            "BySecondLevel", "levels/2_other.json", OtherLevel(),
            "level \"other_level\" item \"c0\": levelItems[0].animSoundConfig[0].sound: pattern \"beat\" is also "
            "played in level \"test_level\": each level writes its own figures"},
        SharedCase{
            "ByMonsterBeat",
            "monsters.json",
            {{"music", {{"bpm", 96}, {"bars", 2}, {"timeReset", 5.0}, {"key", "C major"}, {"chords", {"C", "F"}}}},
             {"beats",
              {{{"name", "Thump"},
                {"family", "beats"},
                {"instrument", "kit"},
                {"pattern", "beat2"},
                {"dance", "bounce"}}}}},
            "monsters.json: beats[0].pattern: pattern \"beat2\" is also played in level \"test_level\""},
        SharedCase{
            "CopiedUnderAnotherName", "levels/2_other.json", OtherLevel("_copy"),
            "level \"other_level\" item \"c8\": levelItems[8].animSoundConfig[0].sound: pattern \"tune_copy\" plays "
            "the notes of pattern \"tune\" of level \"test_level\"",
            Copies("_copy")}),
    [](const testing::TestParamInfo<SharedCase>& i) { return std::string(i.param.name); });

// What each melodic token sounds: MIDI pitch in a bar of a level (base C4 = 60).
struct PitchCase {
    // One token as it would stand in a lane, parsed by ParseNoteToken alone without a pattern
    // around it.
    const char* token;
    const char* key;
    int bar;  // of the progression C Am F G (A minor: Am F C G)
    int pitch;
};
class TokenPitchOf : public testing::TestWithParam<PitchCase> {};
// Goes the way from text to pitch: the token is parsed, the harmony is built from a level that has
// only a modeId, a key and chords, and the two meet in TokenPitch with the bar that selects the
// chord.
TEST_P(TokenPitchOf, FollowsTheKeyAndTheBarsChord) {
    const PitchCase& c = GetParam();
    LevelSrc l;
    l.modeId = "t";
    l.key = c.key;
    // The key is turned into a std::string because comparing two const char* would compare
    // addresses. Any key other than "C major" gets the A minor progression, so a row in a third
    // key would need its own chords here.
    l.chords = std::string(c.key) == "C major" ? std::vector<std::string>{"C", "Am", "F", "G"}
                                               : std::vector<std::string>{"Am", "F", "C", "G"};
    const std::optional<NoteToken> t = ParseNoteToken(c.token);
    // Stops the test before the optional is dereferenced in the next statement.
    ASSERT_TRUE(t.has_value()) << c.token;
    EXPECT_EQ(TokenPitch(*t, ParseHarmony(l), c.bar, 60), c.pitch) << c.token << " in " << c.key << ", bar " << c.bar;
}
// An s token counts scale steps from the key's tonic and ignores the chord: in C major s0 is 60,
// s6 is 71, s7 is 72 and s-1 is 59. A c token counts chord tones from the bar's root: over Am c0
// is 57, c1 is 60, c3 is 69 an octave up, and c-1 is 52. The p scale has five notes, so p5 is 72.
// A trailing + or - moves the result one semitone: s-4 is 53, s-4+ is 54. No name function is
// given, so the tests are numbered.
INSTANTIATE_TEST_SUITE_P(Tokens, TokenPitchOf,
                         testing::Values(PitchCase{"s0", "C major", 0, 60}, PitchCase{"s6", "C major", 3, 71},
                                         PitchCase{"s7", "C major", 1, 72}, PitchCase{"s-1", "C major", 0, 59},
                                         PitchCase{"s9!", "C major", 0, 76},
                                         PitchCase{"s2+", "C major", 0, 65},   // chromatic approach from below
                                         PitchCase{"s2-", "C major", 0, 63},   // and from above
                                         PitchCase{"s-4+", "C major", 2, 54},  // F#3 leading into G
                                         PitchCase{"s0", "A minor", 0, 69}, PitchCase{"s2", "A minor", 2, 72},
                                         PitchCase{"s6", "A minor", 3, 79},
                                         PitchCase{"s-1+", "A minor", 3, 68},  // the leading tone G#
                                         PitchCase{"c0", "C major", 1, 57}, PitchCase{"c1", "C major", 1, 60},
                                         PitchCase{"c3", "C major", 1, 69}, PitchCase{"c-1", "C major", 1, 52},
                                         PitchCase{"c1+", "C major", 0, 65}, PitchCase{"c0", "C major", 3, 55},
                                         PitchCase{"p5", "C major", 2, 72}, PitchCase{"p3?", "A minor", 0, 76}));

// The refused tokens each break one rule: a missing degree, two alterations, a degree of three
// digits, an accent on a hold, an alteration on the chord token, trailing text, a wrong letter or
// case, or a plus sign before the degree.
TEST(NoteTokens, OnlyTheLanguageParses) {
    for (const char* bad : {"s", "s-", "x1", "s1++", "s123", "_!", "C+", "c1x", "p", "S1", "s+1"})
        EXPECT_FALSE(ParseNoteToken(bad).has_value()) << bad;
    // Two minus signs with different meanings: the first belongs to the degree, -1, and the second
    // lowers the note by a semitone. The exclamation mark gives the full velocity of 1.0.
    const std::optional<NoteToken> t = ParseNoteToken("c-1-!");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->kind, NoteKind::ChordTone);
    EXPECT_EQ(t->degree, -1);
    EXPECT_EQ(t->alter, -1);
    EXPECT_EQ(t->velocity, 1.0f);
}

// The Mix Beats stage plays any beats together on one clock: kicks lock on shared steps.
struct FlamCase {
    // The two lists are step numbers of kicks, and flam is the step from the first list that
    // clashes, or -1 when none does.
    const char* name;
    std::vector<int> a, b;
    int flam;
};
class KickLock : public testing::TestWithParam<FlamCase> {};
TEST_P(KickLock, FindsAKickASixteenthFromAnother) {
    // 32 steps are two bars of sixteenths; the grid length is needed because the last step lies
    // next to the first when the loop repeats.
    EXPECT_EQ(FirstFlam(GetParam().a, GetParam().b, 32), GetParam().flam);
}
// A pattern of zero steps is refused by its own check; the lock check must not divide by it.
TEST(KickLock, NoGridNoFlam) { EXPECT_EQ(FirstFlam({0, 1}, {0}, 0), -1); }
// Step 7 clashes with the other beat's 6, and step 5 does so from the other side. Step 31 clashes
// with 0 across the wrap. Step 1 lies next to the other's 0 as well, but the first beat also has a
// kick on 0, so the two are locked there and the extra kick is accepted. Kicks two steps apart,
// such as 6 and 8, do not clash.
INSTANTIATE_TEST_SUITE_P(Table, KickLock,
                         testing::Values(FlamCase{"SameSteps", {0, 8, 16, 24}, {0, 8, 16, 24}, -1},
                                         FlamCase{"ApartByAnEighth", {0, 6, 10}, {0, 8, 16}, -1},
                                         FlamCase{"LateBySixteenth", {0, 7, 16}, {0, 6, 16}, 7},
                                         FlamCase{"EarlyBySixteenth", {5, 16}, {0, 6, 16}, 5},
                                         FlamCase{"AcrossTheLoopsWrap", {31}, {0, 16}, 31},
                                         FlamCase{"DoubleAfterASharedKick", {0, 1}, {0, 16}, -1}),
                         [](const testing::TestParamInfo<FlamCase>& i) { return std::string(i.param.name); });

// A track section may name the variation its characters play; it has to be one they have.
struct SectionCase {
    // Names the test, so it has to be unique within the table.
    const char* name;
    json section;
    const char* message;  // "" = accepted
};
class TrackSection : public testing::TestWithParam<SectionCase> {};
// Puts the section into a one-track playlist on the valid level and then checks one of two
// outcomes: no problems at all for an empty message, or one problem that contains the message.
TEST_P(TrackSection, NamesOnlyVariationsItsCharactersHave) {
    const json playlist = {
        {"dataSounds",
         {{{"id", "Track_1"}, {"name", "Test"}, {"level", "test_level"}, {"sections", {GetParam().section}}}}}};
    SourceTexts texts = ValidTexts();
    texts["playlist.json"] = playlist.dump();
    const auto problems = Problems(texts);
    // Accepted sections need their own branch: with no problems the loop below would leave found
    // false, and the test would fail although all is well.
    if (std::string(GetParam().message).empty()) {
        for (const auto& p : problems) ADD_FAILURE() << p;
        return;
    }
    std::string all;
    bool found = false;
    for (const auto& p : problems) {
        found |= p.find(GetParam().message) != std::string::npos;
        all += "\n  " + p;
    }
    EXPECT_TRUE(found) << "expected \"" << GetParam().message << "\" in:" << all;
}
// Variations count from 1, so 2 means Sound_2 and 3 does not exist, as every character of the
// valid level has two. "variation" applies to all characters of the section, while "variations"
// maps single ids to numbers. The absent c9 is a character of the level and has a variation 1; it
// is refused because the section does not list it.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackSection,
    testing::Values(
        SectionCase{"EveryCharactersSecond", {{"loops", 8}, {"characters", {"c0", "c8"}}, {"variation", 2}}, ""},
        SectionCase{
            "OneCharactersFirst", {{"loops", 8}, {"characters", {"c0", "c8"}}, {"variations", {{"c8", 1}}}}, ""},
        SectionCase{"NoSuchVariation",
                    {{"loops", 8}, {"characters", {"c0", "c8"}}, {"variation", 3}},
                    "playlist track \"Track_1\": sections[0].variation: \"c0\" has no variation 3"},
        SectionCase{"NoSuchVariationOfOne",
                    {{"loops", 8}, {"characters", {"c0", "c8"}}, {"variations", {{"c8", 5}}}},
                    "sections[0].variations.c8: \"c8\" has no variation 5"},
        SectionCase{"VariationOfAnAbsentCharacter",
                    {{"loops", 8}, {"characters", {"c0"}}, {"variations", {{"c9", 1}}}},
                    "sections[0].variations.c9: \"c9\" does not play in this section"}),
    [](const testing::TestParamInfo<SectionCase>& i) { return std::string(i.param.name); });

// The text is valid JSON, but a string stands where a number belongs. That is found while parsing,
// so it arrives as an exception and not in the list of problems, and the message has to name the
// level and the field.
TEST(ContentParse, WrongTypeNamesFileAndField) {
    SourceTexts t = ValidTexts([](json&, json& l, json&) { l["timeReset"] = "eight"; });
    try {
        ParseSources(t);
        // Reached only when nothing was thrown, and fails the test in that case.
        FAIL() << "parsed";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("level \"test_level\": timeReset: wrong type"), std::string::npos)
            << e.what();
    }
}

// The text breaks off after a key, so the level has no readable modeId and the message can
// identify it only by file name.
TEST(ContentParse, InvalidJsonNamesFile) {
    SourceTexts t = ValidTexts();
    t["levels/1_test.json"] = "{ \"modeId\": ";
    try {
        ParseSources(t);
        FAIL() << "parsed";
    } catch (const ContentError& e) {
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the file name and does not merely contain it.
        EXPECT_EQ(std::string(e.what()).rfind("levels/1_test.json: not valid JSON", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace grooble::contentgen

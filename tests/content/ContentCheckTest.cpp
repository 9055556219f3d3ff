// Checks of the content sources: a table of broken sources and the message each gives,
// and the committed content passing them.
#include <gtest/gtest.h>

#include <functional>

#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {
namespace {

using nlohmann::json;

// A small valid source set: one level of 16 characters, four per family, each with two
// variations of its own rhythm; the tunes are two-bar phrases with notes off the chord.
SourceTexts ValidTexts(const std::function<void(json& stage, json& level, json& patterns)>& edit = {}) {
  json stage = {{"stageBackgroundImages", 2},
                {"familyLoudness", {{"beats", -22}, {"effects", -27}, {"melodies", -24}, {"voices", -24}}}};
  json instruments = {{"kit", {{"type", "gm_drums"}}}, {"keys", {{"type", "gm"}, {"program", 4}}}};
  json patterns = {
      {"beat", {{"lanes", {{"kick", "x . . . x . . . x . . . x . . ."}}}}},
      {"beat2", {{"lanes", {{"kick", "x . . x . . x . x . x . . . x ."}}}}},
      {"tune", {{"lanes", {{"notes", {"c0 _ . c1 . . c2 . C _ _ . p3 . c-1 .", "c2 _ . s3 . . c0 . C _ _ . s1+ . c1 ."}}}}}},
      {"tune2", {{"lanes", {{"notes", {"c3 . c2 . c1 . c0 . c3 . c2 . c1 . s6 .", "c3 _ _ _ c2 _ _ _ c1 _ _ _ c0 _ _ _"}}}}}}};
  json items = json::array();
  const char* fams[] = {"beats", "effects", "melodies", "voices"};
  for (int i = 0; i < 16; ++i) {
    const std::string id = "c" + std::to_string(i);
    const bool drums = i < 4;
    items.push_back({{"id", id}, {"family", fams[i / 4]}, {"instrument", drums ? "kit" : "keys"},
                     {"iconOn", id + "_on"}, {"iconOff", id + "_off"}, {"skinName", id},
                     {"animSoundConfig", {{{"animationName", "Sound_1"}, {"sound", drums ? "beat" : "tune"}},
                                          {{"animationName", "Sound_2"}, {"sound", drums ? "beat2" : "tune2"}}}}});
  }
  json level = {{"modeId", "test_level"}, {"iconSelectMode", "mode_test"}, {"bpm", 120}, {"bars", 4},
                {"timeReset", 8.0}, {"key", "C major"}, {"chords", {"C", "Am", "F", "G"}},
                {"levelBackgroundMode", {"bg0", "bg1"}}, {"levelItems", items}};
  if (edit) edit(stage, level, patterns);
  return {{"stage.json", stage.dump()}, {"instruments.json", instruments.dump()},
          {"patterns.json", patterns.dump()}, {"levels/1_test.json", level.dump()}};
}

std::vector<std::string> Problems(const SourceTexts& t) { return CheckContent(ParseSources(t)); }

TEST(ContentCheck, ValidSourcesPass) { EXPECT_TRUE(Problems(ValidTexts()).empty()); }

TEST(ContentCheck, CommittedContentPasses) {
  const auto problems = Problems(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content"));
  for (const auto& p : problems) ADD_FAILURE() << p;
}

// Characters of a level tell apart by their shapes, faces and parts, not by colour alone.
TEST(ContentCheck, CommittedCharactersOfALevelDifferInMoreThanColour) {
  const ContentSources c = ParseSources(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content"));
  auto look = [](const ArtSrc& a) {
    return a.shape + "/" + a.eyes + "/" + a.mouth + "/" + a.hat + "/" + a.pattern + "/" + a.brows + "/" + a.nose +
           (a.cheeks ? "/cheeks" : "");
  };
  for (const LevelSrc& l : c.levels)
    for (size_t i = 0; i < l.levelItems.size(); ++i)
      for (size_t k = i + 1; k < l.levelItems.size(); ++k)
        EXPECT_NE(look(l.levelItems[i].art), look(l.levelItems[k].art))
            << l.modeId << ": " << l.levelItems[i].id << " and " << l.levelItems[k].id << " differ only in colour";
}

struct BrokenCase {
  const char* name;
  std::function<void(json& stage, json& level, json& patterns)> edit;
  const char* message;  // expected to appear in one problem
};

class BrokenContent : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, IsRefusedWithAssetAndField) {
  const auto problems = Problems(ValidTexts(GetParam().edit));
  ASSERT_FALSE(problems.empty()) << "content was accepted";
  bool found = false;
  for (const auto& p : problems) found |= p.find(GetParam().message) != std::string::npos;
  std::string all;
  for (const auto& p : problems) all += "\n  " + p;
  EXPECT_TRUE(found) << "expected \"" << GetParam().message << "\" in:" << all;
}

json& Item(json& level, int i) { return level["levelItems"][i]; }

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenContent,
    testing::Values(
        BrokenCase{"LoopLongerThanTimeReset", [](json&, json& l, json&) { Item(l, 5)["animSoundConfig"][1]["bars"] = 3; },
                   "level \"test_level\" item \"c5\": levelItems[5].animSoundConfig[1].bars: loop length 6.000000 s "
                   "differs from timeReset 8.000000 s"},
        BrokenCase{"LevelBarsDisagreeWithTimeReset", [](json&, json& l, json&) { l["timeReset"] = 10.0; },
                   "level \"test_level\" (levels/1_test.json): bars: loop length 8.000000 s differs from timeReset 10.000000 s"},
        BrokenCase{"TimeResetOffTheStepGrid", [](json&, json& l, json&) { l["timeReset"] = 8.001; l["bpm"] = 120.0 * 8 / 8.001; },
                   "timeReset: not a multiple of 1/128 s"},
        BrokenCase{"VariationWithoutClip", [](json&, json& l, json&) { Item(l, 2)["animSoundConfig"][0].erase("sound"); },
                   "item \"c2\": levelItems[2].animSoundConfig[0].sound: variation has no clip"},
        BrokenCase{"VariationWithoutAnimation", [](json&, json& l, json&) { Item(l, 9)["animSoundConfig"][1]["animationName"] = ""; },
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
        BrokenCase{"PatternBadToken", [](json&, json&, json& p) { p["tune"]["lanes"]["notes"] = "c0 q . . . . . . . . . . . . . ."; },
                   "pattern \"tune\": lanes.notes[0]: unknown token \"q\""},
        BrokenCase{"DrumPatternOnMelodicInstrument", [](json&, json& l, json&) { Item(l, 8)["animSoundConfig"][0]["sound"] = "beat"; },
                   "pattern \"beat\" lane \"kick\" does not suit instrument \"keys\""},
        BrokenCase{"FamilyNotFour", [](json&, json& l, json&) { Item(l, 4)["family"] = "beats"; },
                   "levelItems: 5 characters in family \"beats\", expected 4"},
        BrokenCase{"UnknownFamily", [](json&, json& l, json&) { Item(l, 4)["family"] = "drums"; },
                   "levelItems[4].family: unknown family \"drums\""},
        BrokenCase{"UnknownInstrument", [](json&, json& l, json&) { Item(l, 10)["instrument"] = "tuba"; },
                   "levelItems[10].instrument: unknown instrument \"tuba\""},
        BrokenCase{"MissingModeIcon", [](json&, json& l, json&) { l.erase("iconSelectMode"); },
                   "iconSelectMode: missing mode icon"}),
    [](const testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

// A track's bridge section plays on its level's bridge chords: a level without them refuses it.
TEST(ContentCheck, BridgeSectionNeedsTheLevelsBridgeChords) {
  const json section = {{"loops", 8}, {"characters", {"c0", "c8"}}, {"bridge", true}};
  const json playlist = {{"dataSounds", {{{"id", "Track_1"}, {"name", "Test"}, {"level", "test_level"},
                                          {"sections", {section}}}}}};
  SourceTexts texts = ValidTexts();
  texts["playlist.json"] = playlist.dump();
  const auto problems = Problems(texts);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("sections[0].bridge: level \"test_level\" has no bridgeChords"), std::string::npos)
      << problems[0];
  texts = ValidTexts([](json&, json& l, json&) { l["bridgeChords"] = {"F", "G", "Em", "Am"}; });
  texts["playlist.json"] = playlist.dump();
  EXPECT_TRUE(Problems(texts).empty());
}

TEST(ContentParse, WrongTypeNamesFileAndField) {
  SourceTexts t = ValidTexts([](json&, json& l, json&) { l["timeReset"] = "eight"; });
  try {
    ParseSources(t);
    FAIL() << "parsed";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("level \"test_level\": timeReset: wrong type"), std::string::npos) << e.what();
  }
}

TEST(ContentParse, InvalidJsonNamesFile) {
  SourceTexts t = ValidTexts();
  t["levels/1_test.json"] = "{ \"modeId\": ";
  try {
    ParseSources(t);
    FAIL() << "parsed";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("levels/1_test.json: not valid JSON", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace grooble::contentgen

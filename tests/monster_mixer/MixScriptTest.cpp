// docs/examples/build_monster.json through the headless runner on the real game and the shipped
// content: every step is tapped, the eyes dragged, Done pressed; the dumps show the saved monster.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/headless/ScriptRunner.h"

namespace {

namespace fs = std::filesystem;

// Plays an example script in-process and judges the run by the files it leaves in a scratch
// directory. ReadJson loads two of the dumps: one from the beat step, one after the save. The
// first shows the picks and buttons, the second the stored monster, the popup, the prefs and the
// log; screenshots and the sound file are checked by size alone.
nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    // A missing file reads as empty text, and parse throws on that.
    return nlohmann::json::parse(ss.str());
}

TEST(MixScript, TheExampleBuildsSavesAndShowsAMonster) {
    const fs::path out = fs::temp_directory_path() / ("grooble_monster_" + std::to_string(::getpid()));
    // An earlier process with the same id may have left files that would pass for this run's
    // output.
    fs::remove_all(out);
    RunnerOptions o;
    o.outDir = out.string();
    o.assetsDir = GROOBLE_ASSETS_DIR;
    o.scriptPath = std::string(GROOBLE_SOURCE_DIR) + "/docs/examples/build_monster.json";
    ScriptRunner runner(o);
    ASSERT_EQ(runner.Run(), 0) << runner.error();

    const nlohmann::json beat = ReadJson(out / "08_beat.json")["game"];
    EXPECT_EQ(beat["screen"], "mixMonsters");
    const auto& mix = beat["mixMonsters"];
    EXPECT_EQ(mix["stepType"], "Music");
    EXPECT_EQ(mix["done"], true);
    EXPECT_EQ(mix["next"], false);
    EXPECT_EQ(mix["picks"]["Body"], "Zorp");
    EXPECT_EQ(mix["picks"]["Eyes"], "Cyclops");
    for (const auto& part : mix["parts"]) EXPECT_EQ(part["dance"], "WubWub") << part["type"];

    const nlohmann::json saved = ReadJson(out / "09_saved.json");
    const auto& game = saved["game"];
    ASSERT_EQ(game["savedMonsters"].size(), 1u);
    const auto& monster = game["savedMonsters"][0];
    EXPECT_EQ(monster["id"], 0);
    EXPECT_EQ(monster["soundID"], "WubWub");
    EXPECT_EQ(monster["partsCharacters"]["Acc"]["partName"], "Scarfy");
    EXPECT_EQ(monster["partsCharacters"]["Eyes"]["partType"], 1);
    EXPECT_GT(monster["partsCharacters"]["Eyes"]["positionX"].get<double>(), 0.2) << "the drag moved the eyes";
    EXPECT_FALSE(monster["partsCharacters"].contains("Music")) << "a beat is no part";
    EXPECT_NE(std::find(game["popups"].begin(), game["popups"].end(), "PopupCompletedMixCharacters"),
              game["popups"].end());
    // The pref is a string that itself holds JSON, so it is parsed again; its first entry must
    // equal the dumped monster in full.
    EXPECT_EQ(nlohmann::json::parse(saved["prefs"]["DataMixMonsters"].get<std::string>())["listCharacterMix"][0],
              monster);
    // rfind with position 0 returns 0 only for a line that starts with "E ", so any other result
    // passes.
    for (const auto& line : saved["log"]) EXPECT_NE(line.get<std::string>().rfind("E ", 0), 0u) << line;
    for (const char* shot : {"01_body.png", "03_eyes_hint.png", "08_beat.png", "09_completed.png"})
        EXPECT_GT(fs::file_size(out / shot), 10000u) << shot;
    EXPECT_GT(fs::file_size(out / "monster.wav"), 48000u * 4);
    // Reached when no ASSERT failed; after a failed one the files stay on disk.
    fs::remove_all(out);
}

}  // namespace

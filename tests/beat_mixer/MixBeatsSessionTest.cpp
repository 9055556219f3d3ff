// Mix Beats through the headless runner on the real game and content: two saved monsters from
// a prefs file, one tapped and one dragged onto a slot, and every loop start of both voices
// read from the mixer over several loops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "apps/headless/ScriptRunner.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kLoopFrames = 5 * 48000;

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

// Start frames of the mixer's beat voices, by clip file name.
std::map<std::string, int64_t> BeatVoices(const nlohmann::json& state) {
    std::map<std::string, int64_t> out;
    for (const auto& v : state["voices"]) {
        const std::string clip = v["clip"];
        if (clip.find("/Beats/") != std::string::npos) out[fs::path(clip).filename().string()] = v["startFrame"];
    }
    return out;
}

TEST(MixBeatsSession, TwoSavedMonstersLoopTogetherOnTheFiveSecondGrid) {
    const fs::path out = fs::temp_directory_path() / ("grooble_mixbeats_" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    fs::copy_file(fs::path(GROOBLE_SOURCE_DIR) / "docs/examples/mix_beats_prefs.json", out / "prefs.json");
    RunnerOptions o;
    o.outDir = (out / "run").string();
    o.prefsFile = (out / "prefs.json").string();
    o.assetsDir = GROOBLE_ASSETS_DIR;
    o.seed = 3;
    o.scriptPath = "inline";
    ScriptRunner runner(o);
    ASSERT_EQ(runner.RunText(R"([
      {"wait": 3.2},
      {"tap": "Canvas/Menu/BtnMixBeats"},
      {"wait": 1.2},
      {"state": "open.json"},
      {"tap": "Canvas/MixBeatsView/Palette/Viewport/Content/Monster_0/Icon"},
      {"state": "first.json"},
      {"drag": {"from": "Canvas/MixBeatsView/Palette/Viewport/Content/Monster_1/Icon", "to": "Canvas/MixBeatsView/Slots/Anchor_2"}},
      {"state": "second.json"},
      {"wait": 5.3},
      {"state": "loop1.json"},
      {"wait": 5},
      {"state": "loop2.json"},
      {"wait": 5},
      {"state": "loop3.json"}
    ])"),
              0)
        << runner.error();

    const nlohmann::json open = ReadJson(out / "run/open.json");
    ASSERT_EQ(open["game"]["screen"], "mixBeats");
    EXPECT_EQ(open["game"]["mixBeats"]["palette"].size(), 3u) << "every saved monster, in saved order";
    EXPECT_EQ(open["game"]["mixBeats"]["palette"][2]["id"], 2);

    auto first = BeatVoices(ReadJson(out / "run/first.json"));
    ASSERT_EQ(first.size(), 1u) << "the first placement sounds at once";
    ASSERT_TRUE(first.count("BoomBap.ogg"));
    const int64_t origin = first["BoomBap.ogg"];

    const nlohmann::json second = ReadJson(out / "run/second.json");
    EXPECT_EQ(second["game"]["mixBeats"]["slots"][2]["monster"], 1);
    EXPECT_EQ(BeatVoices(second).size(), 1u) << "the second waits for the tick";

    // Loop k: the first monster on its k-th variation, the second from its main clip, both on
    // the very frame origin + k * 5 s.
    const char* firstClips[] = {"BoomBap_2.ogg", "BoomBap.ogg", "BoomBap_2.ogg"};
    const char* secondClips[] = {"FuzzKeys.ogg", "FuzzKeys_2.ogg", "FuzzKeys.ogg"};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE("loop " + std::to_string(k));
        auto voices = BeatVoices(ReadJson(out / ("run/loop" + std::to_string(k) + ".json")));
        ASSERT_EQ(voices.size(), 2u);
        EXPECT_EQ(voices[firstClips[k - 1]], origin + k * kLoopFrames);
        EXPECT_EQ(voices[secondClips[k - 1]], origin + k * kLoopFrames);
    }
    fs::remove_all(out);
}

}  // namespace

namespace {

// The road between the two modes: a monster built from scratch on top of three saved ones,
// then Mix Beats from the completion popup, where it is the last entry and performs its beat.
TEST(MixBeatsSession, AMonsterJustMadeIsTheLastPaletteEntryAndSoundsWhenPlaced) {
    const fs::path out = fs::temp_directory_path() / ("grooble_made_to_beats_" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    fs::copy_file(fs::path(GROOBLE_SOURCE_DIR) / "docs/examples/mix_beats_prefs.json", out / "prefs.json");
    // The example session up to the completion popup; its leaving steps are replaced below.
    nlohmann::json script = ReadJson(fs::path(GROOBLE_SOURCE_DIR) / "docs/examples/build_monster.json");
    while (!script.empty() &&
           !(script.back().contains("screenshot") && script.back()["screenshot"] == "09_completed.png"))
        script.erase(script.size() - 1);
    ASSERT_FALSE(script.empty()) << "the example no longer reaches the completion popup";
    script.push_back({{"tap", "PopupUI/PopupCompletedMixCharacters/Frame/BtnMixBeats"}});
    script.push_back({{"wait", 1.2}});
    script.push_back({{"state", "open.json"}});
    script.push_back({{"tap", "Canvas/MixBeatsView/Palette/Viewport/Content/Monster_3/Icon"}});
    script.push_back({{"state", "placed.json"}});
    RunnerOptions o;
    o.outDir = (out / "run").string();
    o.prefsFile = (out / "prefs.json").string();
    o.assetsDir = GROOBLE_ASSETS_DIR;
    o.scriptPath = "inline";
    ScriptRunner runner(o);
    ASSERT_EQ(runner.RunText(script.dump()), 0) << runner.error();

    const nlohmann::json open = ReadJson(out / "run/open.json")["game"];
    ASSERT_EQ(open["screen"], "mixBeats");
    ASSERT_EQ(open["savedMonsters"].size(), 4u);
    EXPECT_EQ(open["savedMonsters"][3]["id"], 3) << "one more than the largest saved id";
    ASSERT_EQ(open["mixBeats"]["palette"].size(), 4u);
    EXPECT_EQ(open["mixBeats"]["palette"][3]["id"], 3) << "the monster just made comes last";
    EXPECT_TRUE(open["popups"].empty()) << "the completion popup closed on its way out";

    const nlohmann::json placed = ReadJson(out / "run/placed.json");
    auto voices = BeatVoices(placed);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices.count("WubWub.ogg")) << "the beat picked last in the mixer";
    fs::remove_all(out);
}

}  // namespace

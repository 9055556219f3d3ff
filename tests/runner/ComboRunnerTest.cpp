// Secret combos on the real game and content through the runner: the example script finds
// one (the state dump shows the bonus, the found combo, the label and the stored key), and a
// shared link that rebuilds a combo's members plays its bonus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "apps/headless/ScriptRunner.h"
#include "game/stage_core/MixCode.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test runs a whole script through ScriptRunner and then judges it only by the files left in
// the output folder, mainly the JSON state dumps.
class ComboRunner : public ::testing::Test {
protected:
    fs::path Out(const std::string& name) {
        // The process id keeps test processes running at the same time out of each other's
        // folders. Removing the folder first means a file found later was written by this run.
        fs::path p = fs::temp_directory_path() / ("grooble_combo_runner_" + std::to_string(::getpid())) / name;
        fs::remove_all(p);
        return p;
    }
    // The fixed seed keeps runs repeatable. It returns void because ASSERT_EQ requires that, so a
    // failure leaves this helper and not the calling test.
    void Run(const std::string& script, const fs::path& out) {
        RunnerOptions o;
        o.outDir = out.string();
        o.assetsDir = GROOBLE_ASSETS_DIR;
        o.seed = 7;
        o.scriptPath = "inline";
        ScriptRunner r(o);
        ASSERT_EQ(r.RunText(script), 0) << r.error();
    }
    static std::string Example(const std::string& name) {
        std::ifstream in(fs::path(GROOBLE_SOURCE_DIR) / "docs/examples" / name);
        std::stringstream script;
        script << in.rdbuf();
        return script.str();
    }
    // A dump that was not written reads as empty text, which makes the parser throw and so fails
    // the test.
    static json Read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return json::parse(ss.str());
    }
};

TEST_F(ComboRunner, TheExampleFindsAComboAndTheDumpShowsIt) {
    const fs::path out = Out("find");
    Run(Example("find_combo.json"), out);

    const json during = Read(out / "01_bonus.json");
    const json bonus = during["game"]["stage"]["bonus"];
    EXPECT_EQ(bonus["state"], "playing");
    EXPECT_EQ(bonus["combo"], "sp_bonus_sunbeam");
    EXPECT_EQ(bonus["found"], json::array({"sp_bonus_sunbeam"}));
    EXPECT_EQ(bonus["combos"].size(), 3u);
    EXPECT_EQ(bonus["label"], "Bonuses 1/3");
    EXPECT_EQ(during["prefs"]["sp_bonus_sunbeam"], 1);
    // The phrase's voice starts on the frame the loops restarted on.
    int64_t phrase = -1, loops = -1;
    for (const json& v : during["voices"]) {
        const std::string clip = v.value("clip", "");
        // Voices are recognised by a part of their clip name; the -1 start values mark one that
        // was not found.
        if (clip.find("sp_bonus_sunbeam") != std::string::npos) phrase = v["startFrame"];
        if (clip.find("sp_keys") != std::string::npos) loops = v["startFrame"];
    }
    EXPECT_GE(phrase, 0) << during["voices"];
    EXPECT_EQ(phrase, bonus["startFrame"].get<int64_t>());
    // A remainder is used because the loops may have started any number of whole rounds earlier: a
    // loop is 8 * 48000 = 384000 frames, so loops from frame 0 and a phrase at 768000 still agree.
    EXPECT_EQ((phrase - loops) % (8 * 48000), 0) << "on the loop grid";

    const json after = Read(out / "02_after.json")["game"]["stage"]["bonus"];
    EXPECT_EQ(after["state"], "idle") << "two loops long, and not again while the combo stays";
    EXPECT_EQ(after["endFrame"], bonus["startFrame"].get<int64_t>() + 16 * 48000);
    EXPECT_EQ(Read(out / "03_replay.json")["game"]["stage"]["bonus"]["state"], "replay")
        << "the top bar's button replays it on the next tick";
    EXPECT_TRUE(fs::exists(out / "sunbeam_singalong.wav"));
}

TEST_F(ComboRunner, TheVideoExampleRecordsTheBonusIntoBothFiles) {
    const fs::path out = Out("video");
    Run(Example("combo_video.json"), out);
    EXPECT_EQ(Read(out / "01_bonus.json")["game"]["stage"]["bonus"]["state"], "playing");
    std::vector<std::string> kinds;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().stem().string().rfind("Grooble-SunnyPark", 0) == 0 && e.file_size() > 0)
            kinds.push_back(e.path().extension().string());
    // Directory iteration has no defined order, so the extensions are sorted before comparing. The
    // list keeps duplicates, so a second file of either kind would fail too.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{".mp4", ".wav"}));
}

TEST_F(ComboRunner, ASharedLinkThatRebuildsAComboPlaysIt) {
    // The script contains no gestures, so the characters can reach the stage only through the link
    // built from this mix.
    mix_code::Mix mix{mix_code::StageKind::Music, "neon_space", {}};
    for (uint8_t character : {uint8_t(0), uint8_t(8), uint8_t(9)})  // Bassbot, Wobbly, Sawyer
        mix.slots.push_back({.filled = true, .character = character});
    const fs::path out = Out("link");
    // The raw string is closed and reopened around the encoded mix, which places it after "#mix="
    // inside the same JSON string.
    Run(R"([
      {"wait": 2.5},
      {"open_mix": "#mix=)" +
            mix_code::Encode(mix) + R"("},
      {"wait": 9.0},
      {"state": "opened.json"}
    ])",
        out);
    const json bonus = Read(out / "opened.json")["game"]["stage"]["bonus"];
    EXPECT_EQ(bonus["state"], "playing") << bonus;
    EXPECT_EQ(bonus["combo"], "ns_bonus_drive");
}

}  // namespace

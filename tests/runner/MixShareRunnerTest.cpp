// Keeping and sharing on the real game and content through the runner: a code shared in one
// run rebuilds the same stage in a fresh one, a locked character waits behind the real ad
// break, a refused code is the game's popup, and the last mix comes back across runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/headless/ScriptRunner.h"
#include "game/monsters/DataMix.h"
#include "game/stage_core/MixCode.h"

namespace {

namespace fs = std::filesystem;

// Every Run builds a runner of its own that ends with the call, so one run hands something to the
// next through its output files or the prefs path. Tests therefore write states to files and read
// them back with Game.
class MixShareRunner : public ::testing::Test {
protected:
    // Clears what an earlier run left but does not create the directory; a test that needs a place
    // for a file before Run has to make it.
    fs::path Out(const std::string& name) {
        fs::path p = fs::temp_directory_path() / ("grooble_mix_runner_" + std::to_string(::getpid())) / name;
        fs::remove_all(p);
        return p;
    }
    void Run(const std::string& script, const fs::path& out, const std::string& prefs = "") {
        RunnerOptions o;
        o.outDir = out.string();
        o.prefsFile = prefs;
        o.assetsDir = GROOBLE_ASSETS_DIR;
        o.seed = 7;
        o.scriptPath = "inline";
        ScriptRunner r(o);
        ASSERT_EQ(r.RunText(script), 0) << r.error();
    }
    static nlohmann::json Game(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return nlohmann::json::parse(ss.str())["game"];
    }
    // Per slot: the character, muted and preview ("-" for an empty slot, "lock:<id>" for a held one).
    static std::vector<std::string> Slots(const nlohmann::json& game) {
        // Flattens each slot to one string so that whole stages compare with ==. A muted and
        // soloed kick reads "ml_kick muted solo".
        std::vector<std::string> out;
        for (const auto& s : game["stage"]["slots"]) {
            if (s["character"].is_null())
                out.push_back(s.contains("locked") ? "lock:" + s["locked"].get<std::string>() : "-");
            else
                out.push_back(s["character"].get<std::string>() + (s["muted"].get<bool>() ? " muted" : "") +
                              (s["preview"].get<bool>() ? " solo" : ""));
        }
        return out;
    }
};

constexpr const char* kPalette = "Canvas/StageScreen/Palette/Content/";

TEST_F(MixShareRunner, ACodeSharedInOneRunRebuildsTheSameStageInAFreshOne) {
    const fs::path a = Out("share"), b = Out("open");
    // The bass and the kick go by tap into slots 0 and 1, the hum by drag into slot 4, so the code
    // has to carry the gap at 2 and 3. The tap on the performer opens its panel first, because
    // BtnMute is part of that panel. The leading std::string is what lets + join the raw literals
    // with kPalette.
    Run(std::string(R"([
      {"wait": 2.5},
      {"tap": "Canvas/Menu/ModeList/Content/Mode_moon_lofi"},
      {"wait": 1.6},
      {"tap": ")") +
            kPalette + R"(Item_ml_bass"},
      {"tap": ")" +
            kPalette + R"(Item_ml_kick"},
      {"drag": {"from": ")" +
            kPalette + R"(Item_ml_hum/IconOn", "to": "Canvas/StageScreen/Slots/*/Anchor_4"}},
      {"wait": 0.5},
      {"tap": "Canvas/StageScreen/Slots/Form2/Anchor_1/SoundGameplayItem(Clone)/Performer/TapArea"},
      {"wait": 0.3},
      {"tap": "Canvas/StageScreen/Slots/Form2/Anchor_1/SoundGameplayItem(Clone)/Performer/UiClick/BtnMute"},
      {"wait": 0.3},
      {"tap": "Canvas/StageScreen/TopBar/BtnShare"},
      {"wait": 0.5},
      {"state": "shared.json"}
    ])",
        a);
    const nlohmann::json shared = Game(a / "shared.json");
    const std::string code = shared["mix"]["shared"]["code"];
    EXPECT_EQ(shared["mix"]["popup"]["detail"], code);
    const auto before = Slots(shared);
    ASSERT_EQ(before.size(), 7u);
    EXPECT_EQ(before[4], "ml_hum");
    EXPECT_EQ(before[1], "ml_kick muted");

    // The second run gets its own directory and no prefs, so the link is all that passes from the
    // first.
    Run(R"([
      {"wait": 2.5},
      {"open_mix": "http://127.0.0.1:8080/#mix=)" +
            code + R"("},
      {"wait": 2.5},
      {"state": "opened.json"},
      {"screenshot": "opened.png"}
    ])",
        b);
    const nlohmann::json opened = Game(b / "opened.json");
    EXPECT_EQ(opened["stage"]["level"], "moon_lofi");
    EXPECT_EQ(Slots(opened), before);
    // Encoding the rebuilt stage gives the same text again, so a mix can be passed on repeatedly
    // without changing.
    EXPECT_EQ(opened["mix"]["code"], code);
    EXPECT_TRUE(opened["stage"]["loopClock"]["running"].get<bool>());
}

TEST_F(MixShareRunner, ALockedCharacterWaitsBehindTheAdBreakAndJoinsAfterIt) {
    // Two states are taken, before and after the ad. The 6 seconds between the tap on BtnAds and
    // the one on Close are needed because the ad's close button does not work at first.
    const fs::path out = Out("locked");
    // sunny_park: the kick (0), then the conga (3, behind an ad), then the bubbles (4).
    Run(R"([
      {"wait": 2.5},
      {"open_mix": "AQAKc3VubnlfcGFyawMBAAEDAQTGVw"},
      {"wait": 2.5},
      {"state": "held.json"},
      {"tap": "Canvas/StageScreen/Slots/Form1/Anchor_1/SoundGameplayItem(Clone)/AdLock/BtnAds"},
      {"wait": 6},
      {"tap": "AdBreak/Screen/Close"},
      {"wait": 0.5},
      {"state": "unlocked.json"}
    ])",
        out);
    const nlohmann::json held = Game(out / "held.json");
    EXPECT_EQ(Slots(held)[0], "sp_kick");
    EXPECT_EQ(Slots(held)[1], "lock:sp_conga");
    EXPECT_EQ(Slots(held)[2], "sp_bubbles");
    const nlohmann::json unlocked = Game(out / "unlocked.json");
    EXPECT_EQ(Slots(unlocked)[1], "sp_conga");
    EXPECT_EQ(held["mix"]["code"], unlocked["mix"]["code"]) << "the held slot was shared as its character";
}

TEST_F(MixShareRunner, ARefusedCodeIsThePlayersPopupAndTheMenuStays) {
    // The code differs from the one in the test above in its last letter alone, g for w, and that
    // is enough to have it refused.
    const fs::path out = Out("refused");
    Run(R"([
      {"wait": 2.5},
      {"open_mix": "#mix=AQAKc3VubnlfcGFyawMBAAEDAQTGVg"},
      {"wait": 0.5},
      {"state": "refused.json"}
    ])",
        out);
    const nlohmann::json game = Game(out / "refused.json");
    EXPECT_EQ(game["mix"]["popup"]["message"], "This link is damaged — ask for it again");
    EXPECT_EQ(game["popups"], nlohmann::json::array({"MixPopup"}));
    EXPECT_FALSE(game.contains("stage") && game["stage"]["level"].is_string());
}

// A link as chat apps hand it on: the scheme and host's case changed, wrapped over lines,
// spaces and encoded spaces at its end. It opens the mix as the clean link does.
struct MangledCase {
    // Used as the test's name suffix, so it may hold letters, digits and underscores only, and as
    // part of the output directory.
    const char* name;
    std::string link;
};
// MixShareRunner already is a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MangledLink : public MixShareRunner, public ::testing::WithParamInterface<MangledCase> {};

constexpr const char* kSharedCode = "AQAKc3VubnlfcGFyawMBAAEDAQTGVw";

TEST_P(MangledLink, OpensTheSharedStage) {
    const fs::path out = Out(std::string("mangled_") + GetParam().name);
    // Built as json and dumped, not pasted into a raw string: some links hold line breaks, which
    // dump escapes and which are not allowed bare inside a JSON string.
    const nlohmann::json script = nlohmann::json::array(
        {{{"wait", 2.5}}, {{"open_mix", GetParam().link}}, {{"wait", 2.5}}, {{"state", "opened.json"}}});
    Run(script.dump(), out);
    const nlohmann::json game = Game(out / "opened.json");
    EXPECT_EQ(game["mix"]["refusal"], "") << game["mix"];
    ASSERT_EQ(game["screen"], "stage");
    // Slot 1 is left out because this code has the conga there, which is held behind its ad.
    EXPECT_EQ(Slots(game)[0], "sp_kick");
    EXPECT_EQ(Slots(game)[2], "sp_bubbles");
}
// The wrapped case breaks in the middle of the code, and joined up without the line break it
// equals kSharedCode; trimming the end of the link would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Links, MangledLink,
    ::testing::Values(
        MangledCase{"UpperCaseSchemeAndHost", std::string("HTTPS://GROOBLE.EXAMPLE/#mix=") + kSharedCode},
        MangledCase{"KeyCase", std::string("https://grooble.example/#Mix=") + kSharedCode},
        MangledCase{"TrailingEncodedSpaces", std::string("https://grooble.example/#mix=") + kSharedCode + "%20%20"},
        MangledCase{"TrailingSpacesAndBreak", std::string("https://grooble.example/#mix=") + kSharedCode + "  \n"},
        MangledCase{"WrappedOverLines",
                    std::string("https://grooble.example/#mix=AQAKc3Vubnlf\r\ncGFyawMBAAEDAQTGVw")}),
    [](const auto& info) { return std::string(info.param.name); });

// Mix Beats codes that would put one monster in two slots, or fill more slots than the stage
// has, are the player's popup on the real game; the stage that was open stays as it was.
TEST_F(MixShareRunner, MixBeatsCodesWithAMonsterTwiceOrTooManySlotsAreRefused) {
    using namespace mix_code;
    const MixSlot blobby{.filled = true,
                         .monster = {{uint8_t(ObjectState::Body), 0}, {uint8_t(ObjectState::Music), 0}}};
    const std::string good = Encode(Mix{StageKind::Beats, kBeatsLevel, {blobby}});
    // Each case breaks one rule. Four times the same monster fits the 4 slots and fails as a
    // duplicate; four empty slots and one monster hold no duplicate but reach 5 slots.
    const std::pair<std::vector<MixSlot>, std::string> cases[] = {
        {{blobby, blobby, blobby, blobby}, "This mix puts one monster on the stage twice."},
        {{MixSlot{}, MixSlot{}, MixSlot{}, MixSlot{}, blobby}, "This mix uses 5 slots, but Mix Beats has 4."},
    };
    for (const auto& [slots, message] : cases) {
        const fs::path out = Out("beats_refused");
        Run(R"([
          {"wait": 2.5},
          {"open_mix": ")" +
                good + R"("},
          {"wait": 2.0}, {"state": "before.json"},
          {"open_mix": ")" +
                Encode(Mix{StageKind::Beats, kBeatsLevel, slots}) + R"("},
          {"wait": 1.0}, {"state": "after.json"}
        ])",
            out);
        nlohmann::json before = Game(out / "before.json"), after = Game(out / "after.json");
        ASSERT_EQ(before["screen"], "mixBeats");
        // Shows that the good mix really filled slot 0, so the comparisons below are not between
        // two empty stages.
        EXPECT_EQ(before["mixBeats"]["slots"][0]["beat"], "BoomBap");
        EXPECT_EQ(after["mix"]["popup"]["message"], message);
        EXPECT_EQ(after["mix"]["refusal"], message);
        EXPECT_EQ(after["mixBeats"]["slots"], before["mixBeats"]["slots"]) << message;
        EXPECT_EQ(after["mixBeats"]["palette"], before["mixBeats"]["palette"]) << message;
    }
}

TEST_F(MixShareRunner, TheLastMixComesBackInTheNextRun) {
    const fs::path a = Out("keep"), b = Out("continue");
    // The store lies beside the two output directories and both runs name it. Its directory has to
    // be made here, and an old store is removed, or the first run could start with a kept mix.
    const std::string prefs = (a.parent_path() / "keep_prefs.json").string();
    fs::create_directories(a.parent_path());
    fs::remove(prefs);
    Run(std::string(R"([
      {"wait": 2.5},
      {"tap": "Canvas/Menu/ModeList/Content/Mode_neon_space"},
      {"wait": 1.6},
      {"tap": ")") +
            kPalette + R"(Item_ns_bass"},
      {"tap": ")" +
            kPalette + R"(Item_ns_pad"},
      {"wait": 0.5},
      {"state": "kept.json"}
    ])",
        a, prefs);
    const nlohmann::json kept = Game(a / "kept.json");
    // With a kept mix, the tap on the same card brings the question first. The offer is dumped
    // while it is open, then Yes rebuilds the mix.
    Run(R"([
      {"wait": 2.5},
      {"tap": "Canvas/Menu/ModeList/Content/Mode_neon_space"},
      {"wait": 0.5},
      {"state": "offer.json"},
      {"tap": "PopupUI/MixPopup/Frame/BtnYes"},
      {"wait": 2.5},
      {"state": "continued.json"}
    ])",
        b, prefs);
    const nlohmann::json offer = Game(b / "offer.json");
    EXPECT_TRUE(offer["mix"]["offering"].get<bool>());
    EXPECT_EQ(offer["mix"]["popup"]["message"], "Continue your mix?");
    const nlohmann::json continued = Game(b / "continued.json");
    EXPECT_EQ(Slots(continued), Slots(kept));
    EXPECT_EQ(continued["mix"]["code"], kept["mix"]["code"]);
}

}  // namespace

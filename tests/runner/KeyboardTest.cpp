// Playing with the keyboard through the headless runner, on the real game and content: an
// arrow and Enter place a character, the number keys select a performer, M, S and Delete act
// on it, R resets, Escape leaves; the state dump's description follows every step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/headless/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/ui/KeyboardFocus.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test owns one runner, which is null until Start has made it, so Start has to be the first
// call. After that the tests drive the game through Step and Key and judge it by fresh state
// dumps.
class Keyboard : public ::testing::Test {
protected:
    // Boots the game (with the store `prefs`, copied, when given) and runs `steps`.
    void Start(const std::string& name, const std::string& prefs = "") {
        // The process id keeps test processes running side by side apart, and `name` keeps the
        // tests of one process apart. Clearing the directory also matters for the copy below, as
        // copy_file fails when its target exists.
        out_ = fs::temp_directory_path() / ("grooble_keys_" + std::to_string(::getpid())) / name;
        fs::remove_all(out_);
        fs::create_directories(out_);
        RunnerOptions o;
        o.outDir = out_.string();
        o.assetsDir = GROOBLE_ASSETS_DIR;
        o.scriptPath = "inline";
        if (!prefs.empty()) {
            fs::copy_file(prefs, out_ / "prefs.json");
            o.prefsFile = (out_ / "prefs.json").string();
        }
        runner_ = std::make_unique<ScriptRunner>(o);
        ASSERT_TRUE(runner_->Boot()) << runner_->error();
    }
    void Step(const json& step) { ASSERT_TRUE(runner_->RunStep(0, step)) << runner_->error(); }
    void Key(const std::string& key) { Step({{"key", key}}); }
    json Game() { return json(runner_->StateDump()["game"]); }
    // The slots of the open stage (music stage or Mix Beats) from the state dump.
    json Slots() {
        // The const operator[] of nlohmann's json needs the key to be there, so contains decides
        // first which stage is read.
        const json g = Game();
        return g.contains("mixBeats") ? g["mixBeats"]["slots"] : g["stage"]["slots"];
    }
    // A music stage slot names its performer under `character`, a Mix Beats slot under `monster`;
    // null or a missing key means empty. The result is JSON text, so sp_kick comes back with its
    // quotes: fit for the emptiness test in Filled, not for comparing ids.
    static std::string Who(const json& slot) {
        for (const char* k : {"character", "monster"})
            if (slot.contains(k) && !slot[k].is_null()) return slot[k].dump();
        return "";
    }
    int Filled() {
        int n = 0;
        for (const json& s : Slots()) n += Who(s).empty() ? 0 : 1;
        return n;
    }
    std::string FocusPath() {
        const json f = Game()["focus"];
        return f["path"].is_string() ? f["path"].get<std::string>() : "";
    }

    fs::path out_;
    std::unique_ptr<ScriptRunner> runner_;
};

// Once a character is placed, the focus has to move on to another free one. If it stayed, the
// second Enter would act on the placed character and the count would go 1, 0, 1 instead of 1, 2,
// 3.
TEST_F(Keyboard, EnterAfterEnterPlacesTheNextFreeCharacterInsteadOfTakingOneBack) {
    Start("enter_enter");
    Step({{"wait", 2.5}});
    Step({{"tap", "Canvas/Menu/ModeList/Content/Mode_sunny_park"}});
    Step({{"wait", 2}});
    Key("ArrowUp");
    const std::string first = FocusPath();
    ASSERT_NE(first.find("/IconOn"), std::string::npos) << first;
    Key("Enter");
    Step({{"wait", 0.5}});
    ASSERT_EQ(Filled(), 1);
    const std::string next = FocusPath();
    EXPECT_NE(next, first);
    EXPECT_NE(next.find("/IconOn"), std::string::npos) << "the focus is on a free character: " << next;
    Key("Enter");
    Step({{"wait", 0.5}});
    EXPECT_EQ(Filled(), 2) << "the second Enter placed another, it took none back";
    Key("Enter");
    Step({{"wait", 0.5}});
    EXPECT_EQ(Filled(), 3);
}

TEST_F(Keyboard, TheAdBadgeOnALevelCardIsNoStopOfItsOwn) {
    Start("badge");
    Step({{"wait", 3}});
    Key("ArrowUp");
    ASSERT_FALSE(FocusPath().empty());
    bool badgeSeen = false;
    int cards = 0;
    // Reads the list of focus targets itself instead of walking it with arrow keys. A target whose
    // object is gone gets an empty name and counts as neither badge nor card.
    for (const grooble::FocusTarget& t : grooble::KeyboardFocus::Of(runner_->host().engine()).Targets()) {
        const std::string name = t.object.Get() ? t.object->name() : "";
        badgeSeen = badgeSeen || name == "AdsBadge";
        // rfind from position 0 can match at the start alone, so this is a prefix test; the bool
        // adds 0 or 1.
        cards += name.rfind("Mode_", 0) == 0;
    }
    EXPECT_FALSE(badgeSeen);
    EXPECT_EQ(cards, 3) << "the cards themselves stay stops";
}

TEST_F(Keyboard, PlaceMuteSoloRemoveAndResetOnTheMusicStage) {
    Start("stage");
    Step({{"wait", 2.5}});
    Step({{"tap", "Canvas/Menu/ModeList/Content/Mode_sunny_park"}});
    Step({{"wait", 2}});
    ASSERT_EQ(Game()["screen"], "stage");
    EXPECT_EQ(Filled(), 0);
    EXPECT_NE(Game()["description"].get<std::string>().find("Sunny Park stage, empty"), std::string::npos);

    // Up enters from the bottom edge: the palette's lower row.
    Key("ArrowUp");
    const std::string icon = FocusPath();
    ASSERT_NE(icon.find("Canvas/StageScreen/Palette/Content/Item_"), std::string::npos) << icon;
    ASSERT_EQ(icon.substr(icon.size() - 7), "/IconOn");
    // Cuts the id out between Item_ and the 7 characters of /IconOn. With sp_kick the path has 54
    // characters and Item_ starts at 35, so this takes 54 - 7 - 35 - 5 = 7 characters from
    // position 40.
    const std::string id = icon.substr(icon.find("Item_") + 5, icon.size() - 7 - icon.find("Item_") - 5);
    Key("Enter");
    Step({{"wait", 0.5}});
    ASSERT_EQ(Filled(), 1);
    EXPECT_EQ(Slots()[0]["character"], id);

    // A second character, one step to the right in the palette.
    Key("ArrowRight");
    const std::string second = FocusPath();
    EXPECT_NE(second, icon);
    EXPECT_NE(second.find("/IconOn"), std::string::npos) << second;
    Key("Enter");
    Step({{"wait", 0.5}});
    ASSERT_EQ(Filled(), 2);

    // Keys count the slots from 1, the dump from 0: key 1 is Slots()[0], and the description says
    // slot 1 as well.
    Key("1");  // selects slot 1: its panel opens, the focus goes onto it
    EXPECT_NE(FocusPath().find("Performer/UiClick/BtnMute"), std::string::npos) << FocusPath();
    Key("m");
    EXPECT_EQ(Slots()[0]["muted"], true);
    EXPECT_EQ(Slots()[1]["muted"], false);
    const std::string muted = Game()["description"];
    EXPECT_NE(muted.find("slot 1 "), std::string::npos) << muted;
    EXPECT_NE(muted.find(", muted"), std::string::npos) << muted;
    Step({{"wait", 0.3}});  // the button's lock after a tap
    Key("M");
    EXPECT_EQ(Slots()[0]["muted"], false);

    Key("2");
    Key("s");
    Step({{"wait", 0.2}});
    EXPECT_EQ(Slots()[1]["preview"], true);
    EXPECT_NE(Game()["description"].get<std::string>().find(", solo"), std::string::npos);
    Step({{"wait", 0.3}});
    // Acts on slot 2, the one selected last. Its place stays empty and slot 1 keeps its performer,
    // so the count falls to 1 without the slots closing up.
    Key("Delete");
    Step({{"wait", 0.5}});
    EXPECT_EQ(Filled(), 1);
    EXPECT_TRUE(Slots()[1]["character"].is_null());

    Key("r");
    Step({{"wait", 3}});
    EXPECT_EQ(Filled(), 0);
    EXPECT_NE(Game()["description"].get<std::string>().find("empty"), std::string::npos);

    Key("Escape");
    Step({{"wait", 1}});
    EXPECT_EQ(Game()["screen"], "menu");
}

TEST_F(Keyboard, NumberOfAnEmptySlotAndLettersWithoutASelectionDoNothing) {
    Start("empty");
    Step({{"wait", 2.5}});
    Step({{"tap", "Canvas/Menu/ModeList/Content/Mode_sunny_park"}});
    Step({{"wait", 2}});
    Step({{"tap", "Canvas/StageScreen/Palette/Content/Item_sp_kick"}});
    Step({{"wait", 0.5}});
    const json before = Slots();
    // Key 3 points at an empty slot and must not select it, or the keys after it would have a
    // target. One performer is on the stage so that a key wrongly falling back to it would show in
    // the comparison.
    for (const char* k : {"3", "m", "s", "Delete", "9", "x"}) Key(k);
    EXPECT_EQ(Slots(), before);
}

TEST_F(Keyboard, MixBeatsTakesTheSameKeys) {
    Start("beats", std::string(GROOBLE_SOURCE_DIR) + "/docs/examples/mix_beats_prefs.json");
    Step({{"wait", 2.5}});
    Step({{"tap", "Canvas/Menu/BtnMixBeats"}});
    Step({{"wait", 1.5}});
    ASSERT_EQ(Game()["screen"], "mixBeats");
    EXPECT_NE(Game()["description"].get<std::string>().find("Mix Beats stage, empty"), std::string::npos);
    // Up enters at the bottom (the slots' Mix Monsters buttons); the palette lies to the right.
    std::string icon;
    // One ArrowUp, then up to seven ArrowRight, until the focus is on a monster of the palette.
    // The bound ends the search when the focus does not get there, and the assertion after it then
    // prints the last path.
    for (int i = 0; i < 8 && icon.find("/Palette/Viewport/Content/Monster_") == std::string::npos; ++i) {
        Key(i == 0 ? "ArrowUp" : "ArrowRight");
        icon = FocusPath();
    }
    ASSERT_NE(icon.find("/Palette/Viewport/Content/Monster_"), std::string::npos) << icon;
    Key("Enter");
    Step({{"wait", 0.5}});
    ASSERT_EQ(Filled(), 1);
    Key("1");
    Key("m");
    EXPECT_EQ(Slots()[0]["muted"], true);
    EXPECT_NE(Game()["description"].get<std::string>().find("monster, muted"), std::string::npos)
        << Game()["description"];
    Key("R");
    Step({{"wait", 2}});
    EXPECT_EQ(Filled(), 0);
}

}  // namespace

// What a player meets, on the real game and content through the headless runner: the menu
// music after a stage, the offline start, a tap on a full stage, what draws over what on the
// stage, and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/headless/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/services/LocalHttpClient.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "engine/ui/KeyboardFocus.h"
#include "game/monster_mixer/WorldSkeletonDrawer.h"
#include "game/services/AdBreakView.h"
#include "game/services/NativeAppRatingPopup.h"
#include "game/stage_core/SoundAutoNext.h"
#include "game/stage_core/SoundMusicUI.h"
#include "game/session/BackNavigation.h"
#include "game/ui/RefuseShake.h"

namespace {

namespace fs = std::filesystem;
using grooble::GameObject;
using nlohmann::json;

constexpr const char* kMode = "Canvas/Menu/ModeList/Content/Mode_moon_lofi";
constexpr const char* kPalette = "Canvas/StageScreen/Palette/Content/";
// The seven free characters of Moonlight Lo-Fi (the rest are behind ads), and one more.
const char* const kSeven[] = {"ml_kick", "ml_snare", "ml_hats", "ml_vinyl", "ml_chime", "ml_wind", "ml_bass"};
// Not one of the seven, so on a stage filled with them its entry still offers IconOn, and a tap on
// it has no slot to go to.
constexpr const char* kEighth = "ml_rhodes";

// The character standing in a slot of a state dump, "" for an empty slot.
std::string CharacterOf(const nlohmann::ordered_json& slot) {
    const auto& c = slot["character"];
    return c.is_string() ? c.get<std::string>() : "";
}

// Besides running steps, these tests look into the live scene through engine(), Find and the
// singletons. Boot has to come first, as runner is null before it. Pointers from Find are good
// while their object lives, so checks made after something opened or closed mostly look it up
// again.
class PlayerSession : public ::testing::Test {
protected:
    void Boot(bool offline = false, int screenWidth = 0, int screenHeight = 0) {
        RunnerOptions o;
        o.screenWidth = screenWidth;
        o.screenHeight = screenHeight;
        o.outDir = (fs::temp_directory_path() / ("grooble_player_" + std::to_string(::getpid()))).string();
        o.assetsDir = GROOBLE_ASSETS_DIR;
        o.offline = offline;
        runner = std::make_unique<ScriptRunner>(o);
        ASSERT_TRUE(runner->Boot()) << runner->error();
    }
    void Step(const json& step) { ASSERT_TRUE(runner->RunStep(0, step)) << runner->error(); }
    void Tap(const std::string& path) { Step({{"tap", path}}); }
    void Wait(double s) { runner->Wait(s); }
    grooble::Engine& engine() { return runner->host().engine(); }
    GameObject* Find(const std::string& path) { return engine().FindByPath(path); }
    std::string Screen() { return runner->StateDump()["game"]["screen"]; }
    // Starts from a game that has just booted: 3 seconds for the loading to reach the menu, then
    // the card and its change of screen.
    void OpenStage() {
        Wait(3);
        Tap(kMode);
        Wait(1.6);
        ASSERT_EQ(Screen(), "stage");
    }
    // Needs an empty Moonlight Lo-Fi stage. It has seven slots, so the seven taps leave none free,
    // which the checks at the end confirm before a test relies on it.
    void FillStage() {
        for (const char* id : kSeven) {
            Tap(std::string(kPalette) + "Item_" + id + "/IconOn");
            Wait(0.3);
        }
        // Kept in a variable because operator[] hands out references, and a range-for over part of
        // a temporary dump could be left with a dangling one.
        const auto dump = runner->StateDump();
        ASSERT_EQ(dump["game"]["stage"]["slots"].size(), 7u);
        for (const auto& slot : dump["game"]["stage"]["slots"]) ASSERT_NE(CharacterOf(slot), "");
    }

    std::unique_ptr<ScriptRunner> runner;
};

// ---- menu music after a stage

TEST_F(PlayerSession, LeavingAStagePlaysTheTrackTheBarNamesFromWhereItStands) {
    Boot();
    Wait(3);
    auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance();
    auto* playlist = DesignPattern::SceneSingleton<SoundAutoNext>::Instance();
    ASSERT_TRUE(sound && playlist && playlist->GetSoundRunning());
    Tap(kMode);
    Wait(4);
    const std::string track = playlist->GetSoundRunning()->id;
    // Read on the stage, where the bar stands still while the level's theme plays. If it stands at
    // 3.0 here, it should read about 4.0 one second after leaving; the time on the stage is not
    // added.
    const float shown = playlist->timeCurrentValue();
    EXPECT_NE(sound->musicKey(), track) << "the level plays its own theme";
    Tap("Canvas/StageScreen/TopBar/BtnClose");
    Wait(1);
    EXPECT_EQ(Screen(), "menu");
    EXPECT_EQ(sound->musicKey(), track);
    EXPECT_EQ(playlist->GetSoundRunning()->id, track);
    EXPECT_TRUE(sound->isMusicPlaying());
    // The theme loops; a playlist track must not, or it would repeat instead of coming to its end.
    EXPECT_FALSE(sound->audioSource->loop());
    // The bar went on from where it stood when the stage opened; the clip follows it.
    EXPECT_NEAR(playlist->timeCurrentValue(), shown + 1.0, 0.1);
    EXPECT_NEAR(sound->musicTime(), playlist->timeCurrentValue(), 0.05);
    const auto dump = runner->StateDump();
    EXPECT_NE(dump["game"]["music"]["clip"].get<std::string>().find(track), std::string::npos) << dump["game"]["music"];
}

TEST_F(PlayerSession, PauseAndResumeOnTheBarKeepClipAndProgressTogether) {
    Boot();
    Wait(6);
    auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance();
    auto* playlist = DesignPattern::SceneSingleton<SoundAutoNext>::Instance();
    ASSERT_TRUE(sound && playlist);
    // Six seconds in, the bar is well past 0, so a clip restarted from its beginning would miss
    // the 0.05 tolerance. The same Pause object is tapped both times: it toggles.
    Tap("Canvas/MusicPlayerBar/Bar/Pause");
    EXPECT_FALSE(sound->isMusicPlaying());
    Wait(3);
    Tap("Canvas/MusicPlayerBar/Bar/Pause");
    EXPECT_TRUE(sound->isMusicPlaying());
    EXPECT_NEAR(sound->musicTime(), playlist->timeCurrentValue(), 0.05) << "not from the clip's start";
    Wait(2);
    EXPECT_NEAR(sound->musicTime(), playlist->timeCurrentValue(), 0.05);
}

// ---- the Music switch acts on what plays

struct MusicSwitchCase {
    const char* name;
    bool onStage;  // the level's theme, else the menu playlist's track
};
class MusicSwitch : public PlayerSession, public ::testing::WithParamInterface<MusicSwitchCase> {};

TEST_P(MusicSwitch, OffSilencesTheMusicVoiceAndOnBringsItBackWithTheBarTelling) {
    const bool onStage = GetParam().onStage;
    Boot();
    if (onStage) OpenStage();
    else Wait(4);
    auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance();
    auto* playlist = DesignPattern::SceneSingleton<SoundAutoNext>::Instance();
    ASSERT_TRUE(sound && playlist);
    const std::string key = sound->musicKey();
    // Counts the sounding voices whose clip name contains the music key, so other sounds do not
    // count. Each call takes a new dump.
    auto voicesOf = [&] {
        int n = 0;
        const auto dump = runner->StateDump();
        for (const auto& v : dump["voices"]) n += v["clip"].get<std::string>().find(key) != std::string::npos;
        return n;
    };
    auto barPaused = [&] { return engine().FindObjectOfType<SoundMusicUI>()->isPaused; };
    ASSERT_EQ(voicesOf(), 1) << key;
    Tap(onStage ? "Canvas/StageScreen/TopBar/BtnSetting" : "Canvas/Menu/BtnSettings");
    Wait(0.6);
    const std::string row = "PopupUI/SettingPopup/Frame/Music/";
    Tap(row + "On");  // the switch shows on: a press turns it off
    Wait(0.1);
    EXPECT_FALSE(sound->IsOnMusic());
    EXPECT_EQ(voicesOf(), 0) << "silent at once";
    // Taken after the switch went off. The comparison on the menu is exact, because a paused bar
    // must not advance at all in the 1.5 seconds.
    const float shown = playlist->timeCurrentValue();
    Wait(1.5);
    EXPECT_EQ(voicesOf(), 0);
    if (!onStage) {
        EXPECT_TRUE(barPaused()) << "the bar shows no playing track over silence";
        EXPECT_EQ(playlist->timeCurrentValue(), shown) << "nor moves";
    }
    Tap(row + "Off");
    Wait(0.1);
    EXPECT_TRUE(sound->IsOnMusic());
    EXPECT_EQ(sound->musicKey(), key);
    EXPECT_EQ(voicesOf(), 1) << "what played is back";
    if (!onStage) {
        EXPECT_FALSE(barPaused());
        EXPECT_NEAR(sound->musicTime(), playlist->timeCurrentValue(), 0.05) << "from where the bar stands";
    } else {
        EXPECT_TRUE(sound->audioSource->loop()) << "the theme, looping";
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, MusicSwitch,
                         ::testing::Values(MusicSwitchCase{"PlaylistTrack", false},
                                           MusicSwitchCase{"LevelTheme", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a monster's part stays by its body

struct FlingCase {
    const char* name;
    float x, y;  // where the finger lets go, reference canvas units
};
class PartFling : public PlayerSession, public ::testing::WithParamInterface<FlingCase> {};

// Picks a body, goes on to the eyes and throws them towards an edge of the screen. The eyes object
// is expected to live through the next pick: after Googly the same pointer is read and its
// position compared with `home`.
TEST_P(PartFling, AFlungPartStaysTouchingTheBodyAndTheNextPickStartsAtHome) {
    Boot();
    Wait(3);
    const std::string picker = "Canvas/MixMonstersView/Picker/Viewport/Content/";
    Tap("Canvas/Menu/BtnMixMonsters");
    Wait(1.5);
    Tap(picker + "Zorp");
    Wait(0.8);
    Tap("Canvas/MixMonstersView/BtnNext");
    Wait(1.3);
    Tap(picker + "Cyclops");
    Wait(0.6);
    GameObject* eyes = Find("MonsterBuild/Part_Eyes");
    GameObject* body = Find("MonsterBuild/Part_Body");
    ASSERT_TRUE(eyes && body);
    const grooble::Vec3 home = eyes->transform().localPosition;
    Step({{"drag", {{"from", "MonsterBuild/Part_Eyes/Touch"}, {"to", {GetParam().x, GetParam().y}}}}});
    Wait(0.3);
    // LocalBounds measures a part in its own space; adding localPosition puts eyes and body into
    // the space of their parent MonsterBuild, where they can be compared. Rotation and scale are
    // not applied.
    auto box = [](GameObject& part) {
        grooble::Rect r;
        EXPECT_TRUE(WorldSkeletonDrawer::LocalBounds(*part.GetComponent<grooble::SkeletonAnimation>(), r));
        r.x += part.transform().localPosition.x;
        r.y += part.transform().localPosition.y;
        return r;
    };
    const grooble::Rect e = box(*eyes), b = box(*body);
    const grooble::Vec3 at = eyes->transform().localPosition;
    // Without this, eyes that the drag did not move would pass the touch test from their home
    // position.
    EXPECT_GT(std::abs(at.x - home.x) + std::abs(at.y - home.y), 0.3f) << "the drag moved it";
    constexpr float kEdge = 0.05f;  // world units
    // The boxes have to overlap on both axes, with kEdge of slack. For a body from 0 to 2 in x,
    // eyes starting at 2.04 still touch and eyes starting at 2.1 do not.
    EXPECT_TRUE(e.x <= b.xMax() + kEdge && e.xMax() >= b.x - kEdge && e.y <= b.yMax() + kEdge &&
                e.yMax() >= b.y - kEdge)
        << "eyes " << e.x << "," << e.y << " " << e.width << "x" << e.height << " body " << b.x << "," << b.y << " "
        << b.width << "x" << b.height;
    Tap(picker + "Googly");
    Wait(0.6);
    EXPECT_FLOAT_EQ(eyes->transform().localPosition.x, home.x) << "a new pick starts at home";
    EXPECT_FLOAT_EQ(eyes->transform().localPosition.y, home.y);
}
INSTANTIATE_TEST_SUITE_P(Corners, PartFling,
                         ::testing::Values(FlingCase{"TopRight", 1900, 1060}, FlingCase{"BottomLeft", 20, 20},
                                           FlingCase{"FarLeft", 60, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- offline start

TEST_F(PlayerSession, AnOfflineStartSaysWhyItWaitsUntilTheConnectionIsBack) {
    // The waits add up: at 2.5 and 4.5 seconds there is no notice, at 7.5 it is up, and at 17.5 it
    // still is. Once the network returns, the 6 seconds have to cover both the time to the next
    // probe and the way to the menu.
    Boot(/*offline=*/true);
    const std::string notice = "LoadingScreen/Status";
    Wait(2.5);  // the bar fills
    EXPECT_EQ(Find(notice), nullptr) << "no message while the bar fills";
    Wait(2);
    // Tells that loading has really come to its waiting phase, so the missing notice is a delay
    // and not just a bar still filling.
    EXPECT_EQ(runner->StateDump()["game"]["loading"]["phase"], "waiting");
    EXPECT_EQ(Find(notice), nullptr) << "not at once: a probe may be about to answer";
    Wait(3);
    GameObject* shown = Find(notice);
    ASSERT_NE(shown, nullptr) << "after a few seconds of waiting the screen says why";
    EXPECT_NE(shown->GetComponent<grooble::Text>()->text.find("internet connection"), std::string::npos);
    Wait(10);
    EXPECT_NE(Find(notice), nullptr) << "it stays while the connection is missing";
    EXPECT_EQ(Screen(), "loading");
    Step({{"network", true}});
    Wait(6);  // within one probe period
    EXPECT_EQ(Find(notice), nullptr);
    EXPECT_EQ(Screen(), "menu");
}

// ---- a full stage

TEST_F(PlayerSession, TappingAnIconOnAFullStageRefusesWithAShakeAndASound) {
    Boot();
    OpenStage();
    FillStage();
    Wait(1);
    const std::string icon = std::string(kPalette) + "Item_" + kEighth + "/IconOn";
    Tap(icon);  // one frame down, one up
    // The shake and its sound are short, so the order counts: shaking is checked right after the
    // tap, angle and voice 0.05 seconds later, and the end once kSeconds more have passed.
    GameObject* g = Find(icon);
    ASSERT_NE(g, nullptr) << "the icon stays in the palette";
    auto* shake = g->GetComponent<RefuseShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_TRUE(shake->shaking());
    Wait(0.05);
    EXPECT_GT(std::abs(g->transform().localRotation), 1.0f) << "visibly turned";
    bool refused = false;
    const auto voices = runner->StateDump()["voices"];
    for (const auto& v : voices)
        refused = refused || v["clip"].get<std::string>().find(RefuseShake::kSound) != std::string::npos;
    EXPECT_TRUE(refused) << "the soft sound plays";
    Wait(RefuseShake::kSeconds);
    EXPECT_FALSE(shake->shaking());
    // The comparison is exact: the end of the shake has to set the angle to 0, not leave a small
    // rest of the swing.
    EXPECT_EQ(g->transform().localRotation, 0.0f) << "back upright";
    const auto slots = runner->StateDump()["game"]["stage"]["slots"];
    for (const auto& slot : slots) EXPECT_NE(CharacterOf(slot), kEighth) << "nothing was placed";
}

TEST_F(PlayerSession, TakingAPerformerBackFromAFullStageIsNoRefusal) {
    Boot();
    OpenStage();
    FillStage();
    Wait(1);
    // Taps the entry itself and not its IconOn, which belongs to characters that are free to
    // place.
    Tap(std::string(kPalette) + "Item_" + kSeven[0]);  // the greyed entry: takes it back
    Wait(0.5);
    for (const char* id : kSeven) {
        // Entries of characters still on the stage may have no IconOn to find and are skipped; the
        // one taken back has its icon again. The test above still reads the RefuseShake after the
        // shake has ended, so finding no such component means that nothing was refused.
        if (GameObject* g = Find(std::string(kPalette) + "Item_" + id + "/IconOn")) {
            EXPECT_EQ(g->GetComponent<RefuseShake>(), nullptr) << id;
        }
    }
    int placed = 0;
    const auto slots = runner->StateDump()["game"]["stage"]["slots"];
    for (const auto& slot : slots) placed += !CharacterOf(slot).empty();
    EXPECT_EQ(placed, 6);
}

// ---- what draws over what on the stage

// A rect in screen pixels (the stage's UI is axis-aligned).
grooble::Rect ScreenRect(GameObject& g) {
    const grooble::Rect r = g.transform().rect();
    // Maps two opposite corners. A negative scale can swap them, so min and abs put them in order:
    // corners (300, 50) and (100, 20) give x 100, y 20, width 200, height 30.
    const grooble::Vec2 a = g.transform().WorldMatrix().Apply({r.x, r.y});
    const grooble::Vec2 b = g.transform().WorldMatrix().Apply({r.xMax(), r.yMax()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

TEST_F(PlayerSession, APerformersNotesStepAsideWhileItsPanelIsOpenAndPanelsDrawOverEveryPerformer) {
    Boot();
    OpenStage();
    for (const char* id : {"ml_kick", "ml_snare", "ml_hats"}) {
        Tap(std::string(kPalette) + "Item_" + id + "/IconOn");
        Wait(0.3);
    }
    Wait(11);  // a loop tick: every performer sounds and shows its notes
    // The star stands for whichever layout, Form1 or Form2, is in use. Anchor_1 is the second of
    // the three performers, with a neighbour in Anchor_0 and in Anchor_2.
    const std::string performer = "Canvas/StageScreen/Slots/*/Anchor_1/SoundGameplayItem(Clone)/Performer";
    const std::string notes = performer + "/vfx_moon_lofi_music(Clone)";
    ASSERT_NE(Find(notes), nullptr) << "the notes float over a sounding performer";
    Tap(performer + "/TapArea");
    GameObject* panel = Find(performer + "/UiClick");
    ASSERT_NE(panel, nullptr);
    Wait(0.1);
    EXPECT_EQ(Find(notes), nullptr) << "they would cover the panel's buttons";
    // Every performer's canvas sorts below the open panel's, so no other notes draw over it.
    const int panelOrder = panel->GetComponent<grooble::Canvas>()->sortingOrder;
    // Includes slot 1 itself: its panel has to sort above its own performer as well as above the
    // neighbours.
    for (int slot = 0; slot < 3; ++slot) {
        GameObject* p =
            Find("Canvas/StageScreen/Slots/*/Anchor_" + std::to_string(slot) + "/SoundGameplayItem(Clone)/Performer");
        ASSERT_NE(p, nullptr) << slot;
        EXPECT_LT(p->GetComponent<grooble::Canvas>()->sortingOrder, panelOrder) << slot;
    }
    Tap(performer + "/TapArea");  // its own tap closes it again
    Wait(0.1);
    EXPECT_EQ(Find(performer + "/UiClick"), nullptr);
    EXPECT_NE(Find(notes), nullptr) << "back once the panel is closed";
}

struct FloorCase {
    const char* name;
    int width, height;
};
class StageFloor : public PlayerSession, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(StageFloor, RunsOffBothEdgesOfTheScreen) {
    // The screens are all 1080 pixels high and go from 1440 wide (4:3) to 2520 (21:9). The floor
    // has to start at or left of 0 and end at or right of that width.
    Boot(false, GetParam().width, GetParam().height);
    OpenStage();
    for (const char* form : {"Form1", "Form2"}) {
        GameObject* floor = engine().FindByPath(std::string("Canvas/StageScreen/Backgrounds/") + form + "/Bg1");
        if (!floor) continue;  // the level's other layout
        const grooble::Rect r = ScreenRect(*floor);
        EXPECT_LE(r.x, 0.0f) << form;
        EXPECT_GE(r.xMax(), float(GetParam().width)) << form;
    }
}
INSTANTIATE_TEST_SUITE_P(Screens, StageFloor,
                         ::testing::Values(FloorCase{"FourByThree", 1440, 1080}, FloorCase{"Wide", 1920, 1080},
                                           FloorCase{"UltraWide", 2520, 1080}, FloorCase{"Phone", 2400, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the back key: the front-most thing first, then leave

struct BackCase {
    const char* name;
    // The card that opens the stage is an entry of the list too; an empty list leaves the menu as
    // it is.
    std::vector<const char*> open;  // taps after the stage is open ("" = stay on the menu)
    BackNavigation::Result first;
    const char* screenAfterFirst;
    BackNavigation::Result second;
};
class BackKey : public PlayerSession, public ::testing::WithParamInterface<BackCase> {};

const char* kPanelTap = "Canvas/StageScreen/Slots/*/Anchor_0/SoundGameplayItem(Clone)/Performer/TapArea";
const char* kPanel = "Canvas/StageScreen/Slots/*/Anchor_0/SoundGameplayItem(Clone)/Performer/UiClick";

TEST_P(BackKey, ClosesTheFrontMostThingThenLeaves) {
    const BackCase& c = GetParam();
    Boot();
    Wait(3);
    for (const char* path : c.open) {
        Tap(path);
        // std::string makes this a comparison of text and not of pointers. Opening the stage takes
        // longer than a popup or a panel, so it gets 1.6 seconds.
        Wait(path == std::string(kMode) ? 1.6 : 0.6);
    }
    // Calls Back directly instead of sending Escape, because its result is part of what is
    // checked. The wait lets what was closed disappear before the dump.
    const BackNavigation::Result first = BackNavigation::Back(engine());
    Wait(0.6);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(Screen(), c.screenAfterFirst);
    const auto popups = runner->StateDump()["game"].value("popups", nlohmann::ordered_json::array());
    EXPECT_TRUE(popups.empty()) << popups;
    EXPECT_EQ(Find(kPanel), nullptr) << "the panel is closed";
    EXPECT_EQ(BackNavigation::Back(engine()), c.second);
    Wait(0.6);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, BackKey,
    ::testing::Values(
        BackCase{"SettingsOnTheMenu",
                 {"Canvas/Menu/BtnSettings"},
                 BackNavigation::Result::ClosedPopup,
                 "menu",
                 BackNavigation::Result::Nothing},
        BackCase{"SettingsOnTheStage",
                 {kMode, "Canvas/StageScreen/TopBar/BtnSetting"},
                 BackNavigation::Result::ClosedPopup,
                 "stage",
                 BackNavigation::Result::LeftStage},
        BackCase{"TutorialOnTheStage",
                 {kMode, "Canvas/StageScreen/TopBar/BtnTutorial"},
                 BackNavigation::Result::ClosedPopup,
                 "stage",
                 BackNavigation::Result::LeftStage},
        BackCase{"PerformerPanel",
                 {kMode, "Canvas/StageScreen/Palette/Content/Item_ml_kick/IconOn", kPanelTap},
                 BackNavigation::Result::ClosedPanel,
                 "stage",
                 BackNavigation::Result::LeftStage},
        BackCase{"BareStage", {kMode}, BackNavigation::Result::LeftStage, "menu", BackNavigation::Result::Nothing},
        BackCase{"BareMenu", {}, BackNavigation::Result::Nothing, "menu", BackNavigation::Result::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the back key over what a player cannot close at will

std::string RecorderPhase(const nlohmann::ordered_json& dump) { return dump["game"]["recorder"]["phase"]; }

TEST_F(PlayerSession, EscapeUnderTheAdBreakWaitsForItsCloseButtonAndLeavesTheStageAlone) {
    Boot();
    OpenStage();
    // Started on an empty stage, so the take stays armed while nothing plays. An Escape that
    // reached past the ad would then show in the screen or in the recorder's phase.
    Step({{"record_mix", "start"}});
    Tap(std::string(kPalette) + "Item_ml_shaker/BtnAds");  // behind a rewarded ad
    Wait(1);
    auto* ad = engine().FindObjectOfType<AdBreakView>();
    ASSERT_TRUE(ad && ad->isOpen());
    Step({{"key", "Escape"}});
    Wait(0.5);
    EXPECT_TRUE(ad->isOpen()) << "its close button does not work yet";
    EXPECT_EQ(Screen(), "stage");
    EXPECT_EQ(RecorderPhase(runner->StateDump()), "armed");
    // With these 5 seconds the ad has been up for about 6.5, long enough for its close button to
    // work; the first Escape came after 1.
    Wait(5);
    Step({{"key", "Escape"}});
    Wait(0.5);
    EXPECT_FALSE(ad->isOpen()) << "closed as its button would";
    EXPECT_EQ(Screen(), "stage") << "and nothing under it";
    // Not compared with armed: the shaker may have joined after the ad, and the take may have
    // begun.
    EXPECT_NE(RecorderPhase(runner->StateDump()), "idle") << "the armed take is kept";
}

// Three presses of the same key with three outcomes: an unsaved take stays in review, a saved one
// is closed to idle with the stage still open, and with nothing in front the stage is left for the
// menu.
TEST_F(PlayerSession, EscapeOnTheRecordPopupKeepsAnUnsavedTakeAndClosesASavedOne) {
    Boot();
    OpenStage();
    Tap(std::string(kPalette) + "Item_" + kSeven[0]);
    Step({{"record_mix", "start"}});
    Wait(10.2);
    Step({{"record_mix", "stop"}});
    Step({{"key", "Escape"}});
    Wait(0.6);
    auto dump = runner->StateDump();
    EXPECT_EQ(Screen(), "stage");
    EXPECT_EQ(RecorderPhase(dump), "review") << "Escape never throws a take away";
    EXPECT_TRUE(dump["game"].value("popups", nlohmann::ordered_json::array()).empty()) << dump["game"]["popups"];
    Step({{"record_mix", "save"}});
    Step({{"key", "Escape"}});
    Wait(0.6);
    EXPECT_EQ(RecorderPhase(runner->StateDump()), "idle") << "a saved take's popup closes as Done";
    EXPECT_EQ(Screen(), "stage");
    Step({{"key", "Escape"}});
    Wait(1);
    EXPECT_EQ(Screen(), "menu");
}

struct ModeBackCase {
    const char* name;
    const char* button;
    const char* screen;
};
class ModeBack : public PlayerSession, public ::testing::WithParamInterface<ModeBackCase> {};

TEST_P(ModeBack, EscapeLeavesTheModeForTheHomeMenu) {
    Boot();
    Wait(3);
    Tap(GetParam().button);
    Wait(1.5);
    ASSERT_EQ(Screen(), GetParam().screen);
    Step({{"key", "Escape"}});
    Wait(1);
    EXPECT_EQ(Screen(), "menu");
    EXPECT_NE(Find("Canvas/MusicPlayerBar"), nullptr) << "the player bar is back";
}
INSTANTIATE_TEST_SUITE_P(Modes, ModeBack,
                         ::testing::Values(ModeBackCase{"MixMonsters", "Canvas/Menu/BtnMixMonsters", "mixMonsters"},
                                           ModeBackCase{"MixBeats", "Canvas/Menu/BtnMixBeats", "mixBeats"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the rating prompt waits for a free moment

TEST_F(PlayerSession, TheRatingPromptWaitsForAnOpenPopupAndAHeldPointerAndTakesNoEnterMeantForACard) {
    // The prompt comes after 10 counted seconds. One is counted before the settings open, their 12
    // do not count, 7 follow after they close, and the 4 under the held pointer do not count
    // either. That makes 8, then 9.6 after the wait of 1.6 and 10.2 after the last 0.6, when it
    // has to be open.
    Boot();
    OpenStage();
    Tap("Canvas/StageScreen/TopBar/BtnClose");
    Wait(1);
    ASSERT_EQ(Screen(), "menu");  // the 10 s count starts on this return
    // The popup object can exist while hidden, so being found is not enough; it has to be active.
    auto ratingOpen = [&] {
        auto* p = engine().FindObjectOfType<NativeAppRatingPopup>();
        return p && p->gameObject().activeInHierarchy();
    };
    Tap("Canvas/Menu/BtnSettings");
    Wait(12);
    EXPECT_FALSE(ratingOpen()) << "the open settings are left alone";
    EXPECT_FALSE(runner->StateDump()["game"]["popups"].empty());
    Step({{"key", "Escape"}});  // the settings close: the count goes on from here (1 s counted)
    Wait(7);
    // A spot at half the width and 97% of the height, meant to press nothing: the hold itself is
    // what should stop the count.
    const grooble::Vec2 empty{float(engine().screen().width) / 2, float(engine().screen().height) * 0.97f};
    engine().QueuePointer({.phase = grooble::PointerPhase::Down, .position = empty});
    Wait(4);
    EXPECT_FALSE(ratingOpen()) << "not while a finger is down";

    engine().QueuePointer({.phase = grooble::PointerPhase::Cancel, .position = empty});
    // Puts the keyboard focus on the menu before the prompt comes, so the prompt has to take it
    // over; otherwise Enter could open a card.
    Step({{"key", "ArrowDown"}});  // the keyboard player's ring is on the menu
    Wait(1.6);
    EXPECT_FALSE(ratingOpen());
    Wait(0.6);
    ASSERT_TRUE(ratingOpen());
    Wait(1);
    auto* popup = engine().FindObjectOfType<NativeAppRatingPopup>();
    ASSERT_TRUE(popup->closeButton.IsAlive());
    // The focus has to be on the close button, so that an Enter meant for the menu dismisses the
    // prompt instead of giving stars.
    EXPECT_EQ(grooble::KeyboardFocus::Of(engine()).focused(), &popup->closeButton->gameObject());
    Step({{"key", "Enter"}});
    Wait(0.6);
    EXPECT_FALSE(ratingOpen()) << "Enter closed it";
    // Reads the popup after it closed, so the object has to outlive its closing.
    EXPECT_EQ(popup->valueSubmit, 0) << "and gave no stars";
    EXPECT_EQ(Screen(), "menu");
}

}  // namespace

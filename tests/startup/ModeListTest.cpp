// The mode list and its buttons: the ad badge, what choosing a level does and reports, a button
// without a level, the application-state line and the pulse timing.
#include <algorithm>
#include <memory>

#include "engine/services/Analytics.h"
#include "game/menus/GameMenuController.h"
#include "game/menus/ModePlayGameController.h"
#include "game/scenes/GameScenes.h"
#include "game/stage_core/DataController.h"
#include "game/stage_core/LevelAsset.h"
#include "tests/startup/StartupFixture.h"

namespace startup_test {
namespace {

// Builds a small menu by hand and steps the engine clock to see what its cards show, report and
// animate. Build hangs one button per level under a root and adds the GameMenuController last; the
// fixture keeps the level assets alive and lists the buttons in the same order as the levels.
// Tests then call Run, click or toggle the root, and read badges, scales, sttStart, the log and
// the recorded analytics. A second suite at the end builds a single card through BuildModeButton
// and measures where its picture is drawn.
class ModeList : public StartupFixture {
protected:
    // The recorder's address is taken before the move, because Services owns it afterwards. The
    // DataController is there to receive the chosen level's id in selectMode.
    ModeList() {
        auto rec = std::make_unique<grooble::RecordingAnalytics>();
        analytics = rec.get();
        grooble::Services::Of(engine).SetAnalytics(std::move(rec));
        engine.CreateObject({.name = "DataController"}).AddComponent<DataController>();
    }
    // Each asset has its own allocation, so a growing vector moves only the pointers. The returned
    // reference stays valid when a test takes two addresses in one Build call.
    LevelAsset& Level(const char* id, bool ads) {
        auto& l = *levels.emplace_back(std::make_unique<LevelAsset>());
        l.modeId = id;
        l.isActiveAds = ads;
        return l;
    }
    // A null entry in modes is allowed and gives a button without a level. buttons[i] belongs to
    // modes[i].
    GameMenuController& Build(std::vector<const LevelAsset*> modes) {
        grooble::GameObject& root = engine.CreateObject({.name = "ModeList", .rect = true});
        for (size_t i = 0; i < modes.size(); ++i) {
            grooble::GameObject& b = engine.CreateObject({.name = "Mode_" + std::to_string(i), .parent = &root});
            grooble::GameObject& badge = engine.CreateObject({.name = "AdsBadge", .parent = &b});
            auto& mode = b.AddComponent<ModePlayGameController>();
            // The UIButton sits on the badge object itself, so btnAdsClick->gameObject() is the
            // object whose active state the badge test reads.
            mode.btnAdsClick = &badge.AddComponent<UIButton>();
            mode.dataMode = modes[i];
            buttons.push_back(&mode);
        }
        // Added only once all the buttons are children of the root, so the controller finds the
        // full list.
        return root.AddComponent<GameMenuController>();
    }
    std::vector<std::unique_ptr<LevelAsset>> levels;
    std::vector<ModePlayGameController*> buttons;
    grooble::RecordingAnalytics* analytics = nullptr;
};

TEST_F(ModeList, AdBadgeShowsExactlyForLevelsFlaggedSo) {
    GameMenuController& list = Build({&Level("m1", true), &Level("m2", false)});
    // 0.05 s is just over three frames of 1/64 s, enough for the menu to set itself up.
    Run(0.05);
    ASSERT_EQ(list.modePlayGameControllers.size(), 2u);
    EXPECT_TRUE(buttons[0]->btnAdsClick->gameObject().activeSelf());
    EXPECT_FALSE(buttons[1]->btnAdsClick->gameObject().activeSelf());
}

// Each click reports its own event, while selectMode keeps only the last choice. The event name is
// "click_mob" with the modeId joined directly to it, so "m1" gives "click_mobm1".
TEST_F(ModeList, ChoosingALevelRecordsItAndReportsBothEvents) {
    Build({&Level("m1", false), &Level("m2", false)});
    Run(0.05);
    buttons[0]->OnClickHandler();
    buttons[1]->OnClickHandler();  // the second choice wins
    EXPECT_EQ(engine.FindObjectOfType<DataController>()->selectMode, "m2");
    ASSERT_EQ(analytics->events.size(), 2u);
    EXPECT_EQ(analytics->events[0].name, "click_mobm1");
    EXPECT_EQ(analytics->events[1].name, "click_mobm2");
    ASSERT_EQ(analytics->events[0].parameters.size(), 1u);
    EXPECT_EQ(analytics->events[0].parameters[0], (grooble::AnalyticsParameter{"click_mob", std::string("click_mob")}));
    // The second report shows up as a log line with a JSON body; it adds nothing to
    // analytics->events, which holds one entry per click.
    EXPECT_TRUE(log.Contains(R"(report event click_mode_fun {"type":"click","mode":"m1"})"));
    // The player bar and the stage screen are asked for; without them the list says so.
    EXPECT_TRUE(log.Contains("MenuTapGameController == null"));
}

// The click must leave selectMode empty and send no event, yet log an error so that the missing
// level is noticed.
TEST_F(ModeList, AButtonWithoutALevelOpensNothing) {
    Build({nullptr});
    Run(0.05);
    buttons[0]->OnClickHandler();
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_EQ(engine.FindObjectOfType<DataController>()->selectMode, "");
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(ModeList, AppStateChangesAreLogged) {
    // No frame runs in this test, so both lines have to be logged inside the SetApplicationFocus
    // calls.
    Build({&Level("m1", false)});
    engine.SetApplicationFocus(false);
    engine.SetApplicationFocus(true);
    EXPECT_TRUE(log.Contains("App State changed to : Background"));
    EXPECT_TRUE(log.Contains("App State changed to : Foreground"));
}

// One turn is a 0.5 s wait, 1 s up to 1.1 and 1 s back to 1. Button 0 peaks at 1.5 s and ends at
// 2.5 s, button 1 peaks at 4.0 s and ends at 5.0 s; the extra 0.02 s carries each check just past
// its mark.
TEST_F(ModeList, PulseWalksTheButtonsTwoAndAHalfSecondsEach) {
    GameMenuController& list = Build({&Level("a", false), &Level("b", false)});
    auto scale = [&](int i) { return buttons[size_t(i)]->gameObject().transform().localScale.x; };
    Run(0.5 + 1.0 + 0.02);  // button 0 at the top of its pulse
    EXPECT_NEAR(scale(0), 1.1f, 0.01f);
    EXPECT_FLOAT_EQ(scale(1), 1.f);
    Run(1.0);  // back down
    EXPECT_NEAR(scale(0), 1.f, 0.01f);
    // The index moves on when a pulse ends, before the next button's wait begins.
    EXPECT_EQ(list.sttStart, 1);
    Run(1.5);  // button 1 up after its 0.5 s wait
    EXPECT_NEAR(scale(1), 1.1f, 0.01f);
    Run(1.0);
    EXPECT_EQ(list.sttStart, 0);  // wrapped
}

TEST_F(ModeList, DisablingEndsThePulseAndReEnablingResumesWhereItStood) {
    GameMenuController& list = Build({&Level("a", false), &Level("b", false), &Level("c", false)});
    Run(2.75);  // button 0 done, button 1 in its 0.5 s wait
    ASSERT_EQ(list.sttStart, 1);
    list.gameObject().SetActive(false);
    // Longer than two whole turns, so a pulse chain that was still running would have moved
    // sttStart.
    Run(6.0);
    EXPECT_EQ(list.sttStart, 1);
    list.gameObject().SetActive(true);
    // The wait starts over on re-enabling: 0.5 + 1.0 s puts button 1 at its top. Had the wait gone
    // on with its last 0.25 s, the top would have passed at 1.25 s.
    Run(1.52);
    EXPECT_NEAR(buttons[1]->gameObject().transform().localScale.x, 1.1f, 0.01f);
}

// Disabling stops the next turn from starting but does not cut the running tween, so the button is
// not left enlarged.
TEST_F(ModeList, ATweenRunningWhenDisabledFinishesAndTheChainEnds) {
    GameMenuController& list = Build({&Level("a", false), &Level("b", false)});
    Run(1.0);  // button 0 on its way up
    list.gameObject().SetActive(false);
    Run(3.0);
    EXPECT_NEAR(buttons[0]->gameObject().transform().localScale.x, 1.f, 0.01f);
    EXPECT_EQ(list.sttStart, 1);
    // This is 9.0 s after the start. A chain still alive would have button 1 at the top of its
    // second pulse just now (4.0 s plus a 5 s round), so a scale of exactly 1 shows that it ended.
    Run(5.0);
    EXPECT_FLOAT_EQ(buttons[1]->gameObject().transform().localScale.x, 1.f);
}

// Re-enabling while the old tween still runs could start a second chain beside the first, with two
// buttons growing together.
TEST_F(ModeList, ReEnablingDuringAPulseKeepsOneButtonPulsingAtATime) {
    GameMenuController& list = Build({&Level("a", false), &Level("b", false), &Level("c", false)});
    Run(1.0);  // button 0 on its way up
    list.gameObject().SetActive(false);
    Run(0.1);
    list.gameObject().SetActive(true);
    int most = 0;
    // 12 s in steps of 0.1 s, more than a full round of three buttons (7.5 s), so an overlap
    // anywhere in the round is sampled.
    for (int step = 0; step < 120; ++step) {
        Run(0.1);
        int pulsing = 0;
        // The comparison adds 1 for each button above its resting scale; the 0.001 margin ignores
        // rounding.
        for (ModePlayGameController* b : buttons) pulsing += b->gameObject().transform().localScale.x > 1.001f;
        most = std::max(most, pulsing);
    }
    EXPECT_EQ(most, 1);
}

// A card's picture keeps the shape of the level's picture, as large as the card's picture area
// allows and centred in it: a stretched picture squashes the level's characters.
struct CardPictureCase {
    const char* name;
    float w, h;  // the level's picture, pixels
};
// GoogleTest finds this by the argument's type and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const CardPictureCase& c, std::ostream* os) { *os << c.name; }
class CardPicture : public StartupFixture, public ::testing::WithParamInterface<CardPictureCase> {};

TEST_P(CardPicture, FitsTheCardWithoutDistortion) {
    const CardPictureCase& c = GetParam();
    grooble::Sprite picture;
    picture.name = "mode_picture";
    picture.rect = {0, 0, c.w, c.h};
    LevelAsset level;
    level.modeId = "m1";
    level.iconSelectMode = &picture;
    grooble::GameObject& content = engine.CreateObject({.name = "Content", .rect = true});
    grooble::GameObject& card = BuildModeButton(engine, content, level, {0, 0});
    Run(0.05);
    grooble::GameObject* iconObject = card.Find("Icon");
    ASSERT_NE(iconObject, nullptr);
    auto* icon = iconObject->GetComponent<grooble::Image>();
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->sprite, &picture);
    // area is the space the card gives the picture, drawn the part of it that the picture really
    // covers.
    const grooble::Rect area = icon->transform().rect(), drawn = icon->DrawRect();
    EXPECT_NEAR(drawn.width / drawn.height, c.w / c.h, 1e-3);
    EXPECT_LE(drawn.width, area.width + 1e-3f);
    EXPECT_LE(drawn.height, area.height + 1e-3f);
    // Without this check a tiny picture of the right shape would pass. At least one side must
    // match the area.
    EXPECT_TRUE(std::abs(drawn.width - area.width) < 1e-3f || std::abs(drawn.height - area.height) < 1e-3f)
        << "the picture does not fill the area along either side";
    EXPECT_NEAR(drawn.x + drawn.width / 2, area.x + area.width / 2, 1e-3);
    EXPECT_NEAR(drawn.y + drawn.height / 2, area.y + area.height / 2, 1e-3);
}

// The aspect ratios 1.6, 1 and 0.625 cover pictures wider than high, square, and higher than wide.
INSTANTIATE_TEST_SUITE_P(Menu, CardPicture,
                         ::testing::Values(CardPictureCase{"Wide", 320, 200}, CardPictureCase{"Square", 320, 320},
                                           CardPictureCase{"Tall", 200, 320}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace startup_test

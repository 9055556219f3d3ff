// The home menu: the pulse walking its buttons, the mode handlers closing one another, and
// the analytics of both mode buttons.
#include "tests/monster_mixer/MixerFixture.h"

#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/menus/MenuGameController.h"
#include "game/scenes/MixBeatsBuilder.h"
#include "game/scenes/MusicBarBuilder.h"
#include "game/stage_core/MenuTapGameController.h"

namespace mixer_testing {
namespace {

// Builds a home menu with three pulsing rects and two mode buttons, then drives it through
// simulated time and direct click events. The menu is put together while inactive; activating it
// starts the pulse, so t0 is taken at that moment and RunTo counts from it. The pulse tests read
// the button scales and sttStart at chosen times, also across a disable. The other two invoke the
// mode buttons and check the resulting views, bar, music and analytics.
class HomeMenu : public MixerFixture {
protected:
    HomeMenu() {
        bar = &BuildMusicPlayerBar(engine, *canvas);
        beats = &BuildMixBeatsView(engine, *canvas);
        menu->SetActive(false);  // wakes with its fields set
        for (int i = 0; i < 3; ++i)
            buttons.push_back(
                &engine.CreateObject({.name = "Pulse" + std::to_string(i), .parent = menu, .rect = true}));
        GameObject& mm = engine.CreateObject({.name = "BtnMixMonsters", .parent = menu, .rect = true});
        GameObject& mb = engine.CreateObject({.name = "BtnMixBeats", .parent = menu, .rect = true});
        home = &menu->AddComponent<MenuGameController>();
        for (GameObject* b : buttons) home->modePlayGameControllers.emplace_back(b);
        home->btnMixMonster = &mm.AddComponent<UIButton>();
        home->btnMixBeats = &mb.AddComponent<UIButton>();
        home->modeMixMonsters = mode;
        home->modeMixBeats = beats;
        home->rectContent = menu;
        // A height other than 0 lets the first test see that enabling the menu resets it.
        menu->rect().sizeDelta = {0, 300};
        menu->SetActive(true);
        // Taken before the first frame runs, so that frame already counts towards the pulse's
        // timeline.
        t0 = engine.time().unscaledTime;
        Run(kFrame);  // Start binds the buttons
    }
    float Scale(int i) { return buttons[size_t(i)]->transform().localScale.x; }
    // Targets are absolute times since t0, so rounding in earlier runs does not add up; within one
    // t0 they must rise.
    void RunTo(double t) { Run(t0 + t - engine.time().unscaledTime); }

    MenuTapGameController* bar = nullptr;
    GamePlayModeMixBeats* beats = nullptr;
    MenuGameController* home = nullptr;
    std::vector<GameObject*> buttons;
    double t0 = 0;
};

// 0.5 s wait, 1 s up to 1.1, 1 s down: 2.5 s per button, in order, wrapping.
struct PulseCase {
    double at;
    int button;
    float lo, hi;  // the scale lies in [lo, hi]
};
// Button i has its turn from 2.5 * i seconds on. At 6.0 that is 1.0 s into button 2's turn,
// halfway up; at 8.5 the three turns (7.5 s) are over and button 0 is halfway up again. The cases
// must stay in rising order of time, since RunTo cannot go back.
TEST_F(HomeMenu, ThePulseWalksTheButtonsOnTheirTiming) {
    EXPECT_FLOAT_EQ(menu->rect().sizeDelta.y, 0) << "the content's height is reset on enable";
    const PulseCase cases[] = {{0.45, 0, 1, 1},        {1.0, 0, 1.02f, 1.09f}, {1.49, 0, 1.09f, 1.1f},
                               {2.0, 0, 1.01f, 1.08f}, {2.49, 0, 1, 1.001f},   {2.9, 1, 1, 1},
                               {3.5, 1, 1.02f, 1.09f}, {6.0, 2, 1.02f, 1.09f}, {8.5, 0, 1.02f, 1.09f}};
    for (const PulseCase& c : cases) {
        RunTo(c.at);
        SCOPED_TRACE("t = " + std::to_string(c.at));
        EXPECT_GE(Scale(c.button), c.lo);
        EXPECT_LE(Scale(c.button), c.hi);
        for (int other = 0; other < 3; ++other)
            if (other != c.button) {
                EXPECT_FLOAT_EQ(Scale(other), 1) << other;
            }
    }
}

// At 3.2 s button 1 is 0.7 s into its turn, past the wait. After re-enabling, button 2 goes first,
// button 0 follows at 2.5 s and button 1 at 5.0 s, so at 6 s a single chain stands at index 1.
TEST_F(HomeMenu, DisablingKeepsWhereThePulseWasAndReEnablingGoesOnFromThere) {
    RunTo(3.2);  // button 1 is growing
    EXPECT_EQ(home->sttStart, 1);
    menu->SetActive(false);
    RunTo(9);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Scale(i), 1) << "the running scale finished";
    EXPECT_EQ(home->sttStart, 2) << "the chain ended after its last step";
    menu->SetActive(true);
    t0 = engine.time().unscaledTime;
    RunTo(1.0);
    EXPECT_GT(Scale(2), 1.02f);
    EXPECT_FLOAT_EQ(Scale(0), 1);
    EXPECT_FLOAT_EQ(Scale(1), 1);
    RunTo(6);
    EXPECT_EQ(home->sttStart, 1) << "one chain only: two would have walked twice as fast";
}

TEST_F(HomeMenu, MixMonstersClosesMixBeatsAndHidesTheBarAndMixBeatsStopsTheMusic) {
    sound->PlayMusic("Click_1", true, 1);
    home->btnMixBeats->ClickEvent.Invoke();
    EXPECT_TRUE(beats->gameObject().activeSelf());
    EXPECT_FALSE(bar->gameObject().activeSelf());
    EXPECT_FALSE(sound->audioSource->isPlaying()) << "Mix Beats stops the menu music";
    home->btnMixMonster->ClickEvent.Invoke();
    Run(0.1);
    EXPECT_FALSE(beats->gameObject().activeSelf());
    EXPECT_TRUE(mode->gameObject().activeSelf());
    EXPECT_EQ(mode->currentStep(), 0);
    EXPECT_FALSE(bar->gameObject().activeSelf()) << "the bar ends hidden";
}

TEST_F(HomeMenu, BothButtonsReportToBothAnalyticsClients) {
    LogCapture log;
    home->btnMixMonster->ClickEvent.Invoke();
    home->btnMixBeats->ClickEvent.Invoke();
    const AnalyticsEvent monster{"click_mix_monster", {{"click_mob", std::string("click_mob")}}};
    const AnalyticsEvent mix{"click_mix_beats", {{"click_mob", std::string("click_mob")}}};
    // Read from the end of the list, so events recorded before the two clicks do not matter.
    ASSERT_GE(analytics->events.size(), 2u);
    EXPECT_EQ(analytics->events[analytics->events.size() - 2], monster);
    EXPECT_EQ(analytics->events.back(), mix);
    EXPECT_TRUE(log.Contains("report event click_mode_fun {\"type\":\"click\",\"mode\":\"mix_monster\"}"));
    EXPECT_TRUE(log.Contains("report event click_mode_mix {\"type\":\"click\",\"mode\":\"mix_beats\"}"));
}

}  // namespace
}  // namespace mixer_testing

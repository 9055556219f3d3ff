// The completion popup: its sounds' timing, the monster it shows and its three ways on.
#include "tests/monster_mixer/MixerFixture.h"

#include "game/menus/MenuGameController.h"
#include "game/menus/SettingPopup.h"
#include "game/monster_mixer/HintPopup.h"
#include "game/monster_mixer/PopupCompletedMixCharacters.h"
#include "game/scenes/MixBeatsBuilder.h"
#include "game/scenes/MusicBarBuilder.h"
#include "game/stage_core/MenuTapGameController.h"

namespace mixer_testing {
namespace {

// Takes the mixer from the home menu to a finished monster and checks the popup that follows. The
// fixture has three steps, Body, Eyes and Music, so Mouth and Acc stay unpicked, and one
// MenuGameController is wired to both modes. Finish() plays that path by taps; the tests then read
// the popup's part displays, the loop channel and which view is active after leaving. The last
// test makes no monster and opens its popups straight through PopupUI.
class CompletedPopup : public MixerFixture {
protected:
    CompletedPopup() : MixerFixture({ObjectState::Body, ObjectState::Eyes, ObjectState::Music}) {
        bar = &BuildMusicPlayerBar(engine, *canvas);
        beats = &BuildMixBeatsView(engine, *canvas);
        home = &menu->AddComponent<MenuGameController>();
        home->modeMixMonsters = mode;
        home->modeMixBeats = beats;
        Run(0.1);
        LogCapture quiet;
    }
    // Builds Fuzzy with EyesB and beatB and presses Done; returns the popup.
    PopupCompletedMixCharacters* Finish() {
        home->OnClickMixMonsterHandler();  // the player bar hides, as the menu's button does
        Run(1.0);
        // One pick for each of the three steps. Next follows only the first two: Music is the last
        // step and ends with Done, so no Next() comes after beatB.
        Pick("Fuzzy");
        Next();
        Pick("EyesB");
        Next();
        Pick("beatB");
        Tap(mode->doneButton->gameObject());
        // Null if the tap did not bring the popup up, so callers assert on it before use.
        return OpenPopup<PopupCompletedMixCharacters>();
    }
    AudioSource& Loop() { return *sound->audioSourceEffectLoop; }
    bool Heard(const std::string& clip) {
        for (const audio::VoiceInfo& v : AudioEngine::Of(engine).mixer().Voices())
            if (v.clip == clip) return true;
        return false;
    }
    MenuTapGameController* bar = nullptr;
    GamePlayModeMixBeats* beats = nullptr;
    MenuGameController* home = nullptr;
};

TEST_F(CompletedPopup, ShowsTheMonsterJustMadeDancingItsBeat) {
    PopupCompletedMixCharacters* popup = Finish();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Heard("ID_37")) << "the fanfare plays at once";
    for (auto& d : popup->partCharactersMixDisplay) {
        const std::string skin = d->skeletonGraphic->skeleton()->skin()->name();
        const TrackEntry* dance = d->skeletonGraphic->animationState()->GetCurrent(0);
        if (d->type == ObjectState::Body || d->type == ObjectState::Eyes) {
            EXPECT_EQ(skin, d->type == ObjectState::Body ? "Fuzzy" : "EyesB");
            ASSERT_NE(dance, nullptr);
            EXPECT_EQ(dance->animation().name, "beatB");
        } else {
            // The fixture has no Mouth step, for example, so a Mouth display must show MouthA.
            EXPECT_EQ(skin, ChoicesOf(d->type)[0]) << "a type the monster lacks keeps the template's look";
        }
    }
}

// Leaving within 2 s: the loop never starts; leaving later: it stops at once. By each button.
struct LeaveCase {
    const char* name;
    double after;  // seconds the popup stays open
    int button;    // 0 One more, 1 Mix Beats, 2 Home
};
class CompletedPopupLeave : public CompletedPopup, public ::testing::WithParamInterface<LeaveCase> {};
TEST_P(CompletedPopupLeave, TheLoopStartsTwoSecondsInAndNeverOutlivesThePopup) {
    const LeaveCase& c = GetParam();
    PopupCompletedMixCharacters* popup = Finish();
    ASSERT_NE(popup, nullptr);
    // With after = 0.5 this runs 0.2 s, with 4.0 it runs 3.7 s. A case needs at least 0.3 here.
    Run(c.after - 0.3);  // Finish's tap ran 0.3 s of it
    const bool started = c.after > PopupCompletedMixCharacters::kLoopDelay;
    EXPECT_EQ(Loop().isPlaying(), started);
    if (started) {
        EXPECT_EQ(Loop().clip.name(), "ID_39");
    }
    // Same order as the numbers in LeaveCase::button.
    UIButton* buttons[] = {popup->btnOneMore.Get(), popup->btnMixBeats.Get(), popup->btnBackHome.Get()};
    // Invoked directly, not tapped: a tap runs frames of its own, and the next check must see the
    // loop stopped with no time passed.
    buttons[c.button]->ClickEvent.Invoke();
    EXPECT_FALSE(Loop().isPlaying()) << "left, and the loop still plays";
    // Longer than the delay, so a start still pending would show. Left after 0.5 s, the loop would
    // be due 1.5 s from here.
    Run(3.0);
    EXPECT_FALSE(Loop().isPlaying()) << "a loop waiting for its 2 s started after all";
    EXPECT_EQ(OpenPopup<PopupCompletedMixCharacters>(), nullptr);
    switch (c.button) {
        case 0:
            EXPECT_TRUE(mode->gameObject().activeSelf()) << "One more opens a new monster";
            EXPECT_EQ(mode->currentStep(), 0);
            EXPECT_FALSE(bar->gameObject().activeSelf());
            break;
        case 1:
            EXPECT_TRUE(beats->gameObject().activeSelf());
            EXPECT_FALSE(bar->gameObject().activeSelf());
            break;
        case 2:
            EXPECT_TRUE(bar->gameObject().activeSelf()) << "Home shows the player bar";
            EXPECT_FALSE(mode->gameObject().activeSelf());
            break;
    }
}
// Each button is used once before the 2 s mark and once after it. The times stay at least 0.5 s
// away from the mark, so a frame more or less does not change the outcome.
INSTANTIATE_TEST_SUITE_P(Cases, CompletedPopupLeave,
                         ::testing::Values(LeaveCase{"OneMoreWithinTwoSeconds", 1.0, 0},
                                           LeaveCase{"OneMoreLater", 3.0, 0},
                                           LeaveCase{"MixBeatsWithinTwoSeconds", 1.5, 1},
                                           LeaveCase{"MixBeatsLater", 4.0, 1},
                                           LeaveCase{"HomeWithinTwoSeconds", 0.5, 2}, LeaveCase{"HomeLater", 2.5, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompletedPopup, TheHintClosesItselfThreeSecondsAfterItWasFilledAndWaitsBehindAnOpenPopup) {
    popups->ShowPopup<HintPopup>();
    Run(HintPopup::kShowSeconds - 0.1);
    EXPECT_NE(OpenPopup<HintPopup>(), nullptr) << "closed early";
    // Together with the run above this makes 3.1 s, just past the limit; the first check was at
    // 2.9 s.
    Run(0.2);
    EXPECT_EQ(OpenPopup<HintPopup>(), nullptr) << "still open after 3 s";
    // Asked for while another popup shows: filled, but it stays hidden.
    popups->ShowPopup<SettingPopup>();
    Run(0.5);
    popups->ShowPopup<HintPopup>();
    Run(0.5);
    // OpenPopup finds active objects only, so a hint that is filled but hidden also reads as null.
    EXPECT_EQ(OpenPopup<HintPopup>(), nullptr);
    EXPECT_NE(OpenPopup<SettingPopup>(), nullptr);
}

}  // namespace
}  // namespace mixer_testing

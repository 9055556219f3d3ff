// UIButton: lock timing, press effects, handler replacement, haptic tick; motion effects.
#include <gtest/gtest.h>

#include "engine/services/Services.h"
#include "engine/tween/Tween.h"
#include "game/foundation/VibrateController.h"
#include "game/ui/EffectMotionManager.h"
#include "game/ui/EffectPosition.h"
#include "game/ui/EffectScale.h"
#include "game/ui/EffectScaleMotion.h"
#include "game/ui/UIButton.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

// Records Show/Hide calls of its kind into a shared log.
class FakeEffect : public Component, public IEffect {
public:
    // Click is hidden again on release; the fixture gives the child's effect Select, which is not.
    ButtonEffectType type = ButtonEffectType::Click;
    // Must be set before the first press: Show and Hide use it without a check.
    std::vector<std::string>* log = nullptr;
    ButtonEffectType EffectType() const override { return type; }
    // name() is the name of the object that carries the effect, so the log tells the button's
    // effect from its child's.
    void Show(void*) override { log->push_back(name() + ":show"); }
    void Hide(void*) override { log->push_back(name() + ":hide"); }
};

// A 200 by 100 button in the middle of the canvas, with a Click effect on itself and a Select
// effect on a child. Effect calls, clicks and vibrations are recorded separately, so a test can
// tell a press from an accepted click.
class Buttons : public UiFixture {
protected:
    Buttons() {
        auto vib = std::make_unique<RecordingVibration>();
        vibration = vib.get();
        Services::Of(engine).SetVibration(std::move(vib));
        engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
        GameObject& canvas = MakeCanvas("Canvas");
        GameObject& g = MakeImage("Btn", canvas, {}, {200, 100}).gameObject();
        auto& click = g.AddComponent<FakeEffect>();
        click.log = &log;
        GameObject& child = MakeImage("Sel", g, {}, {10, 10}).gameObject();
        auto& sel = child.AddComponent<FakeEffect>();
        sel.type = ButtonEffectType::Select;
        sel.log = &log;
        // Added after both effects, so they are already in place when the button gathers them.
        button = &g.AddComponent<UIButton>();
        button->SetUpEvent([this] { ++clicks; }, true);
    }
    // The middle of the screen, where the button and its small child both lie.
    void TapButton() { Tap({960, 540}); }
    UIButton* button;
    RecordingVibration* vibration;
    std::vector<std::string> log;
    int clicks = 0;
};

TEST_F(Buttons, GathersEffectsFromChildren) { EXPECT_EQ(button->_effects.size(), 2u); }

// The press shows both effects in the order they were gathered, the button's own first. Only Btn
// is hidden on release, and one accepted click gives one vibration.
TEST_F(Buttons, PressShowsAllReleaseHidesOnlyClickEffects) {
    TapButton();
    EXPECT_EQ(log, (std::vector<std::string>{"Btn:show", "Sel:show", "Btn:hide"}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(vibration->calls, std::vector<int64_t>{30});
}

struct LockCase {
    double gap;  // real seconds between the two taps
    // Clicks expected in total after both taps: 1 when the second is ignored, 2 when it counts.
    int clicks;
    float timeScale = 1;  // the lock counts game time
};
class ButtonLock : public Buttons, public ::testing::WithParamInterface<LockCase> {};
TEST_P(ButtonLock, SecondTapWithinTheLockIsIgnored) {
    // Set before the first tap, so that the whole lock runs at this scale.
    engine.SetTimeScale(GetParam().timeScale);
    TapButton();
    engine.Advance(GetParam().gap - 2 * kFrame, kFrame);
    // Drops the first tap's entries, leaving only what the second one does.
    log.clear();
    TapButton();
    EXPECT_EQ(clicks, GetParam().clicks);
    // The vibration goes with an accepted click; a tap on a locked button gives none.
    EXPECT_EQ(vibration->calls.size(), size_t(GetParam().clicks));
    // Locked: no press effects, yet the release still hides the click effects.
    if (GetParam().clicks == 1) {
        EXPECT_EQ(log, std::vector<std::string>{"Btn:hide"});
    }
}
// The lock lasts between 0.2 and 0.3 s of game time. A real gap of 0.3 s at half speed is 0.15 s
// and still locked, while 0.2 s at double speed is 0.4 s and free.
INSTANTIATE_TEST_SUITE_P(Gaps, ButtonLock,
                         ::testing::Values(LockCase{0.1, 1}, LockCase{0.2, 1}, LockCase{0.3, 2}, LockCase{0.3, 1, 0.5f},
                                           LockCase{0.2, 2, 2.f}));

// SetUpEvent keeps a single handler: the later call takes the place of the earlier one instead of
// adding to it.
TEST_F(Buttons, SetUpEventReplacesTheHandler) {
    int a = 0, b = 0;
    button->SetUpEvent([&] { ++a; }, true);
    button->SetUpEvent([&] { ++b; }, true);
    TapButton();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

// A lock set by code acts like the timed one. Hide therefore reaches an effect that was never
// shown, and an effect's Hide has to cope with that.
TEST_F(Buttons, LockedByCodeIgnoresPressAndClickButHidesOnRelease) {
    button->SetCanClick(false);
    TapButton();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(log, std::vector<std::string>{"Btn:hide"});
}

// The unlock is a delayed call that outlives the button: it still runs after the destroy (so
// the dead-button path is taken, and under ASan a write to the freed button would stop the
// test), and it is gone afterwards.
TEST_F(Buttons, DestroyedButtonIsNotTouchedByTheUnlock) {
    TweenManager& tweens = TweenManager::Of(engine);
    // Counted beforehand, so that the checks see only the tween that the click adds.
    const size_t before = tweens.ActiveCount();
    TapButton();
    ASSERT_EQ(tweens.ActiveCount(), before + 1) << "the click schedules its unlock";
    // Taken while the button still exists; button itself must not be used after the destroy.
    Ref<UIButton> dead(button);
    engine.Destroy(&button->gameObject());
    // Long enough for the destroy to take effect, but shorter than the lock, so the unlock is
    // still to come.
    engine.Advance(0.1, kFrame);
    ASSERT_FALSE(dead.IsAlive());
    ASSERT_EQ(tweens.ActiveCount(), before + 1) << "the unlock is still pending after the destroy";
    engine.Advance(0.4, kFrame);  // past timeUnlock
    EXPECT_EQ(tweens.ActiveCount(), before) << "the unlock ran and was dropped";
    EXPECT_EQ(clicks, 1);
}

class Effects : public UiFixture {};

// Down and Up are sent separately so that the press can be held until the scale has reached 1.1.
TEST_F(Effects, ScaleGrowsAndReturnsEvenWhenReleasedEarly) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& g = MakeImage("Btn", canvas, {}, {200, 100}).gameObject();
    g.AddComponent<EffectScale>();
    g.AddComponent<UIButton>();
    Pointer(PointerPhase::Down, {960, 540});
    engine.Advance(0.2, kFrame);
    EXPECT_NEAR(g.transform().localScale.x, 1.1f, 1e-5);
    Pointer(PointerPhase::Up, {960, 540});
    engine.Advance(0.2, kFrame);
    EXPECT_NEAR(g.transform().localScale.x, 1.0f, 1e-5);
    // Released before the growth ends: it still comes back to 1.
    Pointer(PointerPhase::Down, {960, 540});
    Pointer(PointerPhase::Up, {960, 540});
    engine.Advance(0.3, kFrame);
    EXPECT_NEAR(g.transform().localScale.x, 1.0f, 1e-5);
}

struct AxisCase {
    bool moveX, moveY;
    // The anchored position expected once the show slide is over.
    Vec2 end;
};
class PositionAxes : public UiFixture, public ::testing::WithParamInterface<AxisCase> {};
TEST_P(PositionAxes, MovesOnTheChosenAxes) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& panel = MakeRect("Panel", canvas, {}, {100, 100});
    // Inactive while the fields are filled in; the later SetActive(true) then starts the slide
    // with these values.
    panel.SetActive(false);
    auto& pos = panel.AddComponent<EffectPosition>();
    pos.moveX = GetParam().moveX;
    pos.moveY = GetParam().moveY;
    pos.timeDuration = 0.2f;
    pos.directionFrom = {-100, -200, 0};
    pos.directionTo = {300, 400, 0};
    panel.AddComponent<EffectMotionManager>();
    panel.SetActive(true);
    // Well past the 0.2 s slide, so the panel is at rest.
    engine.Advance(0.5, kFrame);
    EXPECT_NEAR(panel.transform().anchoredPosition.x, GetParam().end.x, 1e-3);
    EXPECT_NEAR(panel.transform().anchoredPosition.y, GetParam().end.y, 1e-3);
    // The slide goes on although the panel is now inactive, and it returns both axes to
    // directionFrom whichever were chosen.
    panel.SetActive(false);  // the hide slide runs back to directionFrom
    engine.Advance(0.5, kFrame);
    EXPECT_NEAR(panel.transform().anchoredPosition.x, -100, 1e-3);
    EXPECT_NEAR(panel.transform().anchoredPosition.y, -200, 1e-3);
}
// An axis that is not chosen stays at its directionFrom value: x alone ends at (300, -200). With
// neither chosen the panel moves as if only y were, to (-100, 400).
INSTANTIATE_TEST_SUITE_P(Axes, PositionAxes,
                         ::testing::Values(AxisCase{true, true, {300, 400}}, AxisCase{true, false, {300, -200}},
                                           AxisCase{false, true, {-100, 400}}, AxisCase{false, false, {-100, 400}}));

TEST_F(Effects, ScaleMotionPlaysOnShowAndReversesOnHide) {
    GameObject& panel = engine.CreateObject({.name = "Panel", .active = false});
    auto& s = panel.AddComponent<EffectScaleMotion>();
    s.scaleFrom = {0.5f, 0.5f, 1};
    s.scaleTo = {1, 1, 1};
    s.timeDuration = 0.2f;
    panel.AddComponent<EffectMotionManager>();
    panel.SetActive(true);
    // Checked before any frame has run: showing sets scaleFrom at once, so the panel does not
    // appear at full size first.
    EXPECT_FLOAT_EQ(panel.transform().localScale.x, 0.5f);
    engine.Advance(0.3, kFrame);
    EXPECT_NEAR(panel.transform().localScale.x, 1, 1e-5);
    panel.SetActive(false);
    // As with the position effect, the reverse motion plays out on an inactive object.
    engine.Advance(0.3, kFrame);
    EXPECT_NEAR(panel.transform().localScale.x, 0.5f, 1e-5);
}

}  // namespace
}  // namespace grooble::testing

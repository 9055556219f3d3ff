/*
 * Checks the countdown timer and its two displays, one writing text and one filling an image.
 * ReStartTiming sets the target and starts the run, engine steps add elapsed time, and reaching
 * the target stops the timer and calls its listener. The displays write their value before a step
 * advances, so what they show lags one step behind the timer. That is why several tests advance by
 * 1/128 s more than the time they examine. The last tests draw the fill behind a picture delay.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/TimeCondition.h"
#include "game/foundation/TimeConditionText.h"
#include "game/foundation/TimeConditionUI.h"

using namespace grooble;

struct TimerFixture : ::testing::Test {
    StandardEngine engine;
    TimeCondition& timer = engine.CreateObject({.name = "Timer"}).AddComponent<TimeCondition>();
    int completions = 0;
    double completedAt = -1;
    void SetUp() override {
        engine.Frame(0);  // Start
        // A timer keeps one listener, so a test that adds its own replaces this one and
        // completions stays at 0.
        timer.OnAddListener([this] {
            ++completions;
            completedAt = engine.time().fixedTime;
        });
    }
    // 1/128 is a power of two, so adding it up gives exact sums and a target in whole seconds is
    // hit without rounding error.
    void Run(double seconds) { engine.Advance(seconds, 1.0 / 128); }
};

TEST_F(TimerFixture, StopAndContinueKeepElapsedTime) {
    timer.ReStartTiming(30, true);
    Run(10);
    timer.StopTiming();
    Run(5);
    timer.ContinueTiming();
    // The 5 s spent stopped do not count: 10 + 19.9 = 29.9 s is just short of 30, and the next 0.2
    // s carries it over.
    Run(19.9);
    EXPECT_EQ(completions, 0);
    Run(0.2);
    EXPECT_EQ(completions, 1);
}

TEST_F(TimerFixture, CompletesOnTheExactStepOfItsTarget) {
    double start = engine.time().fixedTime;
    timer.ReStartTiming(8, true);
    // Runs one second past the target, so a timer that kept going would show in the checks below.
    Run(9);
    EXPECT_EQ(completions, 1);
    EXPECT_DOUBLE_EQ(completedAt - start, 8.0);
    EXPECT_FLOAT_EQ(timer.GetRemainingTime(), 8);  // the hook reset elapsed to 0
}

TEST_F(TimerFixture, BonusNeverGivesMoreThanAFullRun) {
    timer.ReStartTiming(10, true);
    Run(1);
    // Taking 3 s off an elapsed 1 s would give -2 and leave 12 s to run. The value is held at 0,
    // so 10 s remain.
    timer.BonusTimeTarget(3);
    EXPECT_FLOAT_EQ(timer.timeCurrentValue(), 0);
    EXPECT_FLOAT_EQ(timer.GetRemainingTime(), 10);
}

TEST_F(TimerFixture, RestartWithoutResetAndZeroTargetCompleteOnNextStep) {
    timer.ReStartTiming(10, true);
    Run(8);
    // Passing false keeps the 8 s already elapsed, which is past the new target of 5, so a single
    // step completes the run.
    timer.ReStartTiming(5, false);
    Run(1.0 / 128);
    EXPECT_EQ(completions, 1);
    timer.ReStartTiming(0, true);
    Run(1.0 / 128);
    EXPECT_EQ(completions, 2);
}

TEST_F(TimerFixture, OnlyLastListenerIsCalledAndRestartFromCallbackWorks) {
    int first = 0, second = 0;
    timer.OnAddListener([&] { ++first; });
    timer.OnAddListener([&] {
        ++second;
        timer.ReStartTiming(1, true);  // loop clock style
    });
    timer.ReStartTiming(1, true);
    // Restarting from within the callback gives completions at 1, 2 and 3 s. The extra 0.01 s is a
    // little more than one step.
    Run(3.01);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
}

TEST_F(TimerFixture, StopBeforeFirstRestartIsIgnoredAndInactiveTimerDoesNotAdvance) {
    timer.ContinueTiming();
    Run(1);
    EXPECT_FALSE(timer.isRunning());
    timer.ReStartTiming(2, true);
    timer.gameObject().SetActive(false);
    Run(5);
    EXPECT_EQ(completions, 0);
    timer.gameObject().SetActive(true);
    // The full 2 s are needed after reactivation, because the 5 s spent inactive added nothing.
    Run(2.01);
    EXPECT_EQ(completions, 1);
}

TEST(TimeConditionTextDisplay, ShowsTruncatedSecondsAndHidesWhenDone) {
    StandardEngine engine;
    auto& canvas = engine.CreateObject({.name = "Canvas", .rect = true});
    auto& obj = engine.CreateObject({.name = "Countdown", .parent = &canvas});
    auto& text = obj.AddComponent<Text>();
    auto& timer = obj.AddComponent<TimeConditionText>();
    timer.txtTimeDown = Ref<Text>(text);
    engine.Frame(0);
    timer.ReStartTiming(3.5f, true);
    engine.Advance(1.0 / 128, 1.0 / 128);
    EXPECT_EQ(text.text, "3");
    // The last write happens at an elapsed time of exactly 1 s: 3.5 - 1 = 2.5, cut to "2".
    engine.Advance(1.0, 1.0 / 128);
    EXPECT_EQ(text.text, "2");
    engine.Advance(3.0, 1.0 / 128);
    EXPECT_FALSE(obj.activeSelf());
    // Restarting also has to show the object again, since an inactive timer gets no steps.
    timer.ReStartTiming(10, true);
    EXPECT_TRUE(obj.activeSelf());
    engine.Advance(1.0 / 128, 1.0 / 128);
    EXPECT_EQ(text.text, "10");  // written before the first step advances
    engine.Advance(1.0 / 128, 1.0 / 128);
    EXPECT_EQ(text.text, "9");
}

struct FillCase {
    TimeConditionType type;
    // The fill after 1 s of a 4 s run: Down shows the 3/4 that remain, Up the 1/4 that has passed.
    float expected;
};
class TimeConditionUIFill : public ::testing::TestWithParam<FillCase> {};
TEST_P(TimeConditionUIFill, AtQuarterTime) {
    auto [type, expected] = GetParam();
    StandardEngine engine;
    auto& canvas = engine.CreateObject({.name = "Canvas", .rect = true});
    auto& obj = engine.CreateObject({.name = "Ring", .parent = &canvas});
    auto& cover = engine.CreateObject({.name = "Cover", .parent = &obj}).AddComponent<Image>();
    auto& timer = obj.AddComponent<TimeConditionUI>();
    timer.conditionType = type;
    float lastElapsed = -1;
    timer.onUpdateCallBack = [&](float e) { lastElapsed = e; };
    engine.Frame(0);
    timer.OnAddListener([] {});
    // Before the first start the cover is empty for both types, even for Down, which would be full
    // at the start of a run.
    EXPECT_FLOAT_EQ(cover.fillAmount(), 0);
    timer.ReStartTiming(4, true);
    engine.Advance(1.0 + 1.0 / 128, 1.0 / 128);  // the fill is written before each step advances
    EXPECT_NEAR(cover.fillAmount(), expected, 1e-6);
    EXPECT_FLOAT_EQ(lastElapsed, 1.0f);
}
INSTANTIATE_TEST_SUITE_P(Types, TimeConditionUIFill,
                         ::testing::Values(FillCase{TimeConditionType::Down, 0.75f},
                                           FillCase{TimeConditionType::Up, 0.25f}));

// The loop-clock bar drawn behind the latency: a looping clock of 2 s restarted on every
// completion, as the stage does, with the fill read after `at` seconds.
struct DrawnFillCase {
    int latencyMs;
    double at;     // seconds since the first start, on the 1/128 s grid
    float filled;  // the Up fill the player sees
};
class DrawnLoopFill : public ::testing::TestWithParam<DrawnFillCase> {};
TEST_P(DrawnLoopFill, ShowsTheLapAsHeard) {
    auto [latencyMs, at, filled] = GetParam();
    StandardEngine engine;
    // Dividing by 1000.0 keeps the fraction. With an integer divisor 150 ms would become 0.
    engine.SetPictureDelay(latencyMs / 1000.0);
    auto& obj = engine.CreateObject({.name = "Ring", .rect = true});
    auto& cover = engine.CreateObject({.name = "Cover", .parent = &obj}).AddComponent<Image>();
    auto& timer = obj.AddComponent<TimeConditionUI>();
    timer.conditionType = TimeConditionType::Up;
    engine.Frame(0);
    timer.OnAddListener([&timer] { timer.ReStartTiming(2, true); });
    timer.ReStartTiming(2, true);
    engine.Advance(at + 1.0 / 128, 1.0 / 128);  // the fill is written before each step advances
    EXPECT_NEAR(cover.fillAmount(), filled, 1e-5) << latencyMs << " ms at " << at << " s";
}
// The expected fill is the lap position at the delayed time, divided by 2 s. With 150 ms, 0.5 s
// gives 0.35 / 2 = 0.175, and 2.125 s gives 1.975 / 2 = 0.9875, still the first lap although the
// timer is in its second. With 300 ms, 4.25 s is drawn as 3.95 s, which is 1.95 s into the second
// lap: 0.975.
INSTANTIATE_TEST_SUITE_P(Latencies, DrawnLoopFill,
                         ::testing::Values(DrawnFillCase{0, 0.5, 0.25f}, DrawnFillCase{0, 2.5, 0.25f},
                                           DrawnFillCase{150, 0.5, 0.175f},
                                           DrawnFillCase{150, 0.1, 0.f},  // the first lap waits
                                           DrawnFillCase{150, 2.125, 0.9875f},
                                           DrawnFillCase{150, 2.5, 0.175f},  // the lap before ends
                                           DrawnFillCase{300, 0.5, 0.1f}, DrawnFillCase{300, 4.25, 0.975f}));

TEST(DrawnLoopFillAfterAStop, StartsEmptyInsteadOfEndingAnOldLap) {
    StandardEngine engine;
    engine.SetPictureDelay(0.3);
    auto& obj = engine.CreateObject({.name = "Ring", .rect = true});
    auto& cover = engine.CreateObject({.name = "Cover", .parent = &obj}).AddComponent<Image>();
    auto& timer = obj.AddComponent<TimeConditionUI>();
    timer.conditionType = TimeConditionType::Up;
    engine.Frame(0);
    timer.OnAddListener([] {});
    timer.ReStartTiming(1, true);
    engine.Advance(1.5, 1.0 / 128);  // completed at 1 s, then left stopped
    timer.ReStartTiming(1, true);
    // The new run is 0.1 s old and the delay is 0.3 s, so the drawn time lies 0.2 s before its
    // start. Taken as a loop, that would show the old lap at 0.8. The timer stood still in
    // between, so the fill must be 0.
    engine.Advance(0.1 + 1.0 / 128, 1.0 / 128);
    EXPECT_FLOAT_EQ(cover.fillAmount(), 0);
}

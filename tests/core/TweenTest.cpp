/*
 * Drives tweens through whole engine frames and checks the values they leave on a game object's
 * transform, the callbacks they fire and how they end early. Each fixture test gets its own engine
 * and one object, starts a tween or delayed call, then advances time in steps of 1/64 s, which
 * binary floating point holds exactly. Nothing moves until the engine is advanced, so every
 * expectation follows an Advance. The easing curves are checked apart from any engine, as plain
 * functions of progress.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/setup/Subsystems.h"

using namespace grooble;

struct TweenFixture : ::testing::Test {
    StandardEngine engine;
    // Must stay below the engine: members are initialised in declaration order, and this one is
    // created by it.
    GameObject& obj = engine.CreateObject({.name = "T"});
};

TEST_F(TweenFixture, MovesWithDefaultOutQuadAndCompletes) {
    bool done = false;
    DOLocalMoveY(obj, 100, 1.0f).OnComplete([&] { done = true; });
    // Half a second is exactly 32 steps. One frame more or less would shift y by about 1.5, far
    // outside the tolerance below.
    engine.Advance(0.5, 1.0 / 64);
    EXPECT_NEAR(obj.transform().localPosition.y, 75, 0.01);  // OutQuad(0.5) = 0.75
    // The total is now 1.1 s, past the 1 s duration, so y must rest on the end value without
    // overshooting.
    engine.Advance(0.6, 1.0 / 64);
    EXPECT_FLOAT_EQ(obj.transform().localPosition.y, 100);
    EXPECT_TRUE(done);
}

TEST_F(TweenFixture, DroppedWithoutTouchingDestroyedTarget) {
    bool completed = false;
    DOScale(obj, 2.f, 1.0f).OnComplete([&] { completed = true; });
    engine.Advance(0.25, 1.0 / 64);
    // The tween is a quarter done here. Its target goes away, so the next Advance must drop it
    // without calling OnComplete.
    engine.Destroy(&obj);
    engine.Advance(1.0, 1.0 / 64);
    EXPECT_FALSE(completed);
    EXPECT_EQ(TweenManager::Of(engine).ActiveCount(), 0u);
}

TEST_F(TweenFixture, DelayedCallOnUnscaledTimeIgnoresTimeScale) {
    int calls = 0, scaledCalls = 0;
    engine.SetTimeScale(0);
    DOVirtual::DelayedCall(0.1f, [&] { ++calls; });
    // The final false puts this call on scaled time. With the scale at 0 that clock stands still,
    // so 0.2 s of frames never reaches its 0.1 s delay.
    DOVirtual::DelayedCall(
        0.1f, [&] { ++scaledCalls; }, false);
    engine.Advance(0.2, 1.0 / 64);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scaledCalls, 0);
}

TEST_F(TweenFixture, KillTargetStopsItsTweens) {
    DOLocalMoveX(obj, 50, 1.0f);
    engine.Advance(0.1, 1.0 / 64);
    float x = obj.transform().localPosition.x;
    // The result is the number of tweens stopped. x keeps the value it had reached and jumps
    // neither to the end nor back.
    EXPECT_EQ(DOKill(obj), 1);
    engine.Advance(0.5, 1.0 / 64);
    EXPECT_FLOAT_EQ(obj.transform().localPosition.x, x);
}

TEST_F(TweenFixture, AuthoredTweenPlaysForwardAndBackWithCallbacks) {
    auto& anim = obj.AddComponent<TweenAnimation>();
    anim.animationType = TweenAnimationType::Scale;
    anim.endValueV3 = {2, 2, 2};
    anim.duration = 0.5f;
    anim.easeType = Ease::Linear;
    anim.autoPlay = false;
    int completes = 0, rewinds = 0;
    anim.onComplete.push_back([&] { ++completes; });
    anim.onRewind.push_back([&] { ++rewinds; });
    engine.Frame(1.0 / 64);
    anim.DOPlayForward();
    engine.Advance(0.6, 1.0 / 64);
    EXPECT_FLOAT_EQ(obj.transform().localScale.x, 2);
    EXPECT_EQ(completes, 1);
    // Playing backwards returns the scale to its starting 1 and reports through onRewind.
    anim.DOPlayBackwards();
    engine.Advance(0.6, 1.0 / 64);
    EXPECT_FLOAT_EQ(obj.transform().localScale.x, 1);
    EXPECT_EQ(rewinds, 1);
    anim.DORestart();
    engine.Advance(0.25, 1.0 / 64);
    // Halfway through 0.5 s, linear from 1 to 2, gives 1.5. One frame is worth 0.03125, so the
    // tolerance does not hide a frame too many.
    EXPECT_NEAR(obj.transform().localScale.x, 1.5, 0.02);
}

struct EaseCase {
    Ease ease;
    float t, expected;
};
class EaseValues : public ::testing::TestWithParam<EaseCase> {};
TEST_P(EaseValues, MatchCurve) {
    auto [ease, t, expected] = GetParam();
    EXPECT_NEAR(Evaluate(ease, t), expected, 1e-4);
}
// The quadratic values follow from the curves: OutQuad is 1 - (1 - 0.5)^2 = 0.75, and the first
// half of InOutQuad is 2 * 0.25^2 = 0.125. OutBack and OutBounce are checked at an end point,
// where they must meet 1 and 0 exactly.
INSTANTIATE_TEST_SUITE_P(Curves, EaseValues,
                         ::testing::Values(EaseCase{Ease::Linear, 0.3f, 0.3f}, EaseCase{Ease::OutQuad, 0.5f, 0.75f},
                                           EaseCase{Ease::InQuad, 0.5f, 0.25f}, EaseCase{Ease::InOutSine, 0.5f, 0.5f},
                                           EaseCase{Ease::OutBack, 1.f, 1.f}, EaseCase{Ease::OutBounce, 0.f, 0.f},
                                           EaseCase{Ease::InOutQuad, 0.25f, 0.125f}));

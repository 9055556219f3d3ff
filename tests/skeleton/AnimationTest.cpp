// Timelines, curves and the animation state's tracks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "tests/skeleton/TestSkeleton.h"

namespace grooble {
namespace {

// y of the Bezier from (0,0) to (1,1) at x, by dense sampling of its parameter: an oracle that shares
// nothing with the runtime's solver.
double BezierByBruteForce(double cx1, double cy1, double cx2, double cy2, double x) {
    // Tries 400,001 values of t and keeps the one whose x lies nearest the wanted x. Neighbouring
    // samples are 0.0000025 apart, much finer than a tolerance of 0.01 degrees on a 100 degree
    // swing asks for. The wanted x must lie between 0 and 1.
    double bestT = 0, bestErr = 1e9;
    const int n = 400000;
    for (int i = 0; i <= n; ++i) {
        double t = static_cast<double>(i) / n, u = 1 - t;
        double bx = 3 * u * u * t * cx1 + 3 * u * t * t * cx2 + t * t * t;
        if (std::abs(bx - x) < bestErr) {
            bestErr = std::abs(bx - x);
            bestT = t;
        }
    }
    double u = 1 - bestT;
    return 3 * u * u * bestT * cy1 + 3 * u * bestT * bestT * cy2 + bestT * bestT * bestT;
}

struct CurveCase {
    const char* name;
    const char* curve;     // JSON of the first key's curve
    float time;            // seconds; keys at 0 (value 0), 1 (100), 2 (100)
    double expected;       // degrees; NaN = the Bezier oracle
    float bezier[4] = {};  // control points for the oracle
};

// The curve shapes only the span from 0 to 1 s; from 1 to 2 s the value rests at 100, so a sample
// at 1.5 s gives 100. The curve is pasted in as it stands, so a name must bring its own quotes.
std::string CurveSkeleton(const char* curve) {
    return std::string(R"({"bones": [{"name": "root", "rotation": 10}], "animations": [{"name": "a", "duration": 2,
        "bones": {"root": {"rotate": [{"time": 0, "value": 0, "curve": )") +
           curve + R"(}, {"time": 1, "value": 100}, {"time": 2, "value": 100}]}}}]})";
}

class CurveSample : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveSample, GivesTheCurveValue) {
    const CurveCase& c = GetParam();
    auto data = test::LoadOrFail(CurveSkeleton(c.curve));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    ASSERT_NE(state.SetAnimation(0, "a", false), nullptr);
    state.Update(c.time);
    state.Apply(skeleton);
    // NaN is unequal to everything, itself included, so the marker is found with isnan rather than
    // ==. The oracle returns a fraction, which 100 turns into degrees.
    double expected = std::isnan(c.expected)
                          ? 100 * BezierByBruteForce(c.bezier[0], c.bezier[1], c.bezier[2], c.bezier[3], c.time)
                          : c.expected;
    // Rotate values add to the setup rotation of 10 degrees.
    EXPECT_NEAR(skeleton.bones()[0].rotation - 10, expected, 0.01) << c.name << " at " << c.time;
}

const double kOracle = std::nan("");
INSTANTIATE_TEST_SUITE_P(
    Kinds, CurveSample,
    ::testing::Values(CurveCase{"linear", R"("linear")", 0, 0}, CurveCase{"linear", R"("linear")", 0.25f, 25},
                      CurveCase{"linear", R"("linear")", 0.5f, 50}, CurveCase{"linear", R"("linear")", 1, 100},
                      CurveCase{"linear", R"("linear")", 1.5f, 100}, CurveCase{"linear", "null", 0.75f, 75},
                      CurveCase{"stepped", R"("stepped")", 0, 0}, CurveCase{"stepped", R"("stepped")", 0.5f, 0},
                      CurveCase{"stepped", R"("stepped")", 0.99f, 0}, CurveCase{"stepped", R"("stepped")", 1, 100},
                      // CSS "ease": a published value at the midpoint.
                      CurveCase{"ease", "[0.25, 0.1, 0.25, 1]", 0.5f, 80.24034},
                      CurveCase{"ease", "[0.25, 0.1, 0.25, 1]", 0.1f, kOracle, {0.25f, 0.1f, 0.25f, 1}},
                      CurveCase{"ease", "[0.25, 0.1, 0.25, 1]", 0.25f, kOracle, {0.25f, 0.1f, 0.25f, 1}},
                      CurveCase{"ease", "[0.25, 0.1, 0.25, 1]", 0.9f, kOracle, {0.25f, 0.1f, 0.25f, 1}},
                      CurveCase{"ease-in-out", "[0.42, 0, 0.58, 1]", 0.5f, 50},
                      CurveCase{"ease-in-out", "[0.42, 0, 0.58, 1]", 0.2f, kOracle, {0.42f, 0, 0.58f, 1}},
                      // Controls on the diagonal are the identity, though the slope of x(t) vanishes at both ends.
                      CurveCase{"diagonal", "[0, 0, 1, 1]", 0.3f, 30},
                      CurveCase{"diagonal", "[0, 0, 1, 1]", 0.999f, 99.9},
                      CurveCase{"overshoot", "[0.3, 1.6, 0.7, -0.4]", 0.35f, kOracle, {0.3f, 1.6f, 0.7f, -0.4f}},
                      CurveCase{"flat-middle", "[1, 0, 0, 1]", 0.5f, 50},
                      CurveCase{"flat-middle", "[1, 0, 0, 1]", 0.45f, kOracle, {1, 0, 0, 1}},
                      CurveCase{"bezier-end", "[0.25, 0.1, 0.25, 1]", 1.0f, 100}));

TEST(Timelines, TranslateScaleAndColourInterpolate) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    AnimationState state(data);
    ASSERT_NE(state.SetAnimation(0, "Dance", false), nullptr);
    // Sampled between keys, where the way a value combines with the setup shows: 22.5 is added to
    // the rotation of 90, while a scale of 1.5 multiplies the setup's 1.
    state.Update(0.25f);
    state.Apply(skeleton);
    const Bone& hip = skeleton.bones()[data->FindBone("hip")];
    EXPECT_FLOAT_EQ(hip.rotation, 90 + 22.5f);
    EXPECT_FLOAT_EQ(hip.x, 10 + 2);  // translate adds to setup
    EXPECT_FLOAT_EQ(hip.y, -1);
    EXPECT_FLOAT_EQ(hip.scaleX, 1.5f);  // scale multiplies setup
    EXPECT_FLOAT_EQ(hip.scaleY, 0.875f);
    const Slot& torso = skeleton.slots()[data->FindSlot("torso")];
    EXPECT_FLOAT_EQ(torso.color.r, 0.75f);
    EXPECT_FLOAT_EQ(torso.color.a, 0.75f);
    EXPECT_NE(skeleton.slots()[data->FindSlot("hat")].attachment, nullptr);
    state.Update(0.25f);  // the hat hides at 0.5 s
    state.Apply(skeleton);
    EXPECT_EQ(skeleton.slots()[data->FindSlot("hat")].attachment, nullptr);
}

TEST(Looping, WrapsOnTheExactFrameWithoutAJump) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    AnimationState state(data);
    const TrackEntry* entry = state.SetAnimation(0, "Idle", true);
    ASSERT_NE(entry, nullptr);
    int torso = data->FindBone("torso");
    const float setup = data->bones()[torso].rotation;
    // A float holds 1/128 exactly, so 128 steps add up to exactly 1 s. That is what lets the
    // checks on whole loops use equality; steps of 1/60 would not come out even.
    const float dt = 1.f / 128;  // one fixed step
    float previous = setup;
    // Idle moves 20 degrees per half second: at most 40 degrees per second between frames.
    for (int step = 1; step <= 128 * 30; ++step) {
        state.Update(dt);
        state.Apply(skeleton);
        float now = skeleton.bones()[torso].rotation;
        // The limit is 40 / 128 = 0.3125 degrees a frame plus a little for rounding; a pose that
        // snapped back at the loop's end would exceed it.
        ASSERT_LE(std::abs(now - previous), 40 * dt + 1e-3f) << "jump at step " << step;
        if (step % 128 == 0) {
            ASSERT_EQ(entry->AnimationTime(), 0.f) << "loop " << step / 128;
            ASSERT_EQ(now, setup);
        }
        previous = now;
    }
    EXPECT_EQ(entry->CompletedLoops(), 30);
}

TEST(Looping, LongSessionsKeepTheirPhase) {
    auto data = test::Dancer();
    AnimationState state(data);
    const TrackEntry* entry = state.SetAnimation(0, "Bounce", true);  // 2 s
    const int frames = 60 * 60 * 60;                                  // an hour at 60 frames per second
    // The float nearest 1/60 is slightly too large, and 216,000 frames of it end about 0.0002 s
    // past 3600. The expected time is therefore worked out from dt itself, as 3600 would miss the
    // 1e-7 tolerance.
    const float dt = 1.f / 60;
    for (int i = 0; i < frames; ++i) state.Update(dt);
    // A float accumulator would be a tenth of a second off by now.
    const double exact = static_cast<double>(dt) * frames;
    EXPECT_NEAR(entry->trackTime(), exact, 1e-7);
    EXPECT_NEAR(entry->AnimationTime(), std::fmod(exact, 2.0), 1e-6);
}

TEST(Tracks, WithoutLoopTheLastFrameHolds) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    AnimationState state(data);
    const TrackEntry* entry = state.SetAnimation(0, "Dance", false);
    // Goes far beyond the end. The pose is held there instead of wrapping, so the hip shows its
    // last value.
    state.Update(5);
    state.Apply(skeleton);
    EXPECT_TRUE(entry->IsComplete());
    EXPECT_FLOAT_EQ(skeleton.bones()[data->FindBone("hip")].rotation, 180);
}

TEST(Tracks, SettingAnAnimationStartsItFromItsFirstFrame) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "Dance", true);
    state.Update(0.4f);
    const TrackEntry* again = state.SetAnimation(0, "Dance", true);
    EXPECT_EQ(again->trackTime(), 0);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.bones()[data->FindBone("hip")].rotation, 90);
}

TEST(Tracks, AReplacedAnimationLeavesNothingBehind) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "Dance", true);
    state.Update(0.75f);
    state.Apply(skeleton);
    // By now Dance has turned the hip and hidden the hat, and Idle has no keys for either. They
    // must go back to the setup on the next Apply, or the old dance would show through.
    state.SetAnimation(0, "Idle", true);  // keys only the torso
    state.Apply(skeleton);
    const Bone& hip = skeleton.bones()[data->FindBone("hip")];
    EXPECT_EQ(hip.rotation, 90);
    EXPECT_EQ(hip.x, 10);
    EXPECT_EQ(hip.scaleX, 1);
    EXPECT_NE(skeleton.slots()[data->FindSlot("hat")].attachment, nullptr);
    EXPECT_EQ(skeleton.slots()[data->FindSlot("torso")].color, Color::White());
}

TEST(Tracks, AMissingAnimationIsLoggedAndKeepsTheTrack) {
    auto data = test::Dancer();
    AnimationState state(data);
    const TrackEntry* idle = state.SetAnimation(0, "Idle", true);
    // Capture begins after the good call, so the list holds only the failed one. Names are matched
    // by case: "idle" is not "Idle". The failure returns null and leaves the running entry in
    // place.
    LogCapture log;
    EXPECT_EQ(state.SetAnimation(0, "idle", true), nullptr);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Skeleton \"dancer\" has no animation named \"idle\""}));
    EXPECT_EQ(state.GetCurrent(0), idle);
}

TEST(Tracks, ClearingStopsTheTrackAndKeepsThePose) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "Dance", true);
    state.SetAnimation(2, "Idle", true);
    state.Update(0.5f);
    state.Apply(skeleton);
    // Clearing differs from replacing: the hip is not sent back to its setup but stays at the 135
    // degrees reached at 0.5 s, and applying track 2 must leave it alone.
    state.ClearTrack(0);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    ASSERT_NE(state.GetCurrent(2), nullptr);
    state.Update(0.25f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.bones()[data->FindBone("hip")].rotation, 135);  // as the cleared track left it
    state.ClearTracks();
    EXPECT_EQ(state.GetCurrent(2), nullptr);
    state.ClearTrack(7);  // a track never used
}

TEST(Tracks, AHigherTrackOverridesALowerOne) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "Dance", true);
    // Only track 0 runs for this half second, so at the Apply it stands at 0.75 s and track 1 at
    // 0.25 s. Both turn the hip, and 112.5 is track 1's value.
    state.Update(0.5f);
    state.SetAnimation(1, "Dance", true);
    state.Update(0.25f);
    state.Apply(skeleton);
    EXPECT_FLOAT_EQ(skeleton.bones()[data->FindBone("hip")].rotation, 90 + 22.5f);
}

}  // namespace
}  // namespace grooble

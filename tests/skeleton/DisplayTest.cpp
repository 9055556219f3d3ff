// The skeleton displays inside a running engine, and the random-animation companions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/skeleton/RandomSkeletonAnimation.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/setup/Subsystems.h"
#include "tests/skeleton/TestSkeleton.h"

namespace grooble {
namespace {

// Resolves whatever name it is given to a default region, so skeletons with attachments can be
// drawn without an atlas.
RegionResolver AnyRegion() {
    return [](std::string_view) { return std::optional<RegionTexture>(RegionTexture{}); };
}

class DisplayTest : public ::testing::Test {
protected:
    // The resolver and the data are set before Initialize, which builds the skeleton from them.
    // Null data is allowed and gives a graphic that is not valid. The component belongs to the
    // engine's object, so the reference holds while that object lives.
    SkeletonGraphic& MakeGraphic(std::shared_ptr<const SkeletonData> data) {
        GameObject& go = engine.CreateObject({.name = "Performer", .rect = true});
        auto& g = go.AddComponent<SkeletonGraphic>();
        g.regionResolver = AnyRegion();
        g.skeletonDataAsset = std::move(data);
        g.Initialize(true);
        return g;
    }
    // A fixed seed keeps each test's run repeatable.
    StandardEngine engine{EngineConfig{.seed = 42}};
};

TEST_F(DisplayTest, GraphicAdvancesWithGameTimeAndPosesInTheSameFrame) {
    auto data = test::Dancer();
    SkeletonGraphic& g = MakeGraphic(data);
    ASSERT_TRUE(g.valid());
    ASSERT_NE(g.SetAnimation(0, "Dance", true), nullptr);
    // Sixteen frames of 1/64 s, which add up to exactly 0.25 s. A pose applied one frame late
    // would belong to 15/64 s and miss the expected angle.
    engine.Advance(0.25, 1.0 / 64);
    EXPECT_NEAR(g.animationState()->GetCurrent(0)->trackTime(), 0.25, 1e-9);
    EXPECT_NEAR(g.skeleton()->bones()[data->FindBone("hip")].rotation, 90 + 22.5f, 1e-3);
}

TEST_F(DisplayTest, ReinitialisingOverwritesThePreviousState) {
    auto data = test::Dancer();
    SkeletonGraphic& g = MakeGraphic(data);
    // The skin, the track and the moved hip are there so that a forced Initialize has something to
    // discard.
    ASSERT_TRUE(g.SetSkin("zeta"));
    g.SetAnimation(0, "Dance", true);
    engine.Advance(0.5, 1.0 / 64);
    const Skeleton* before = g.skeleton();
    g.Initialize(false);  // same data: kept
    EXPECT_EQ(g.skeleton(), before);
    EXPECT_NE(g.animationState()->GetCurrent(0), nullptr);
    // With true everything is rebuilt even though the data is the same, so skeleton and track
    // pointers taken earlier must be fetched again.
    g.Initialize(true);
    EXPECT_EQ(g.skeleton()->skin(), nullptr);
    EXPECT_EQ(g.animationState()->GetCurrent(0), nullptr);
    EXPECT_EQ(g.skeleton()->bones()[data->FindBone("hip")].rotation, 90);
}

TEST_F(DisplayTest, WithoutDataEveryOperationIsHarmless) {
    // Null data leaves nothing to pose or draw, and each call below has to cope with that on its
    // own.
    SkeletonGraphic& g = MakeGraphic(nullptr);
    EXPECT_FALSE(g.valid());
    std::string error;
    EXPECT_FALSE(g.SetSkin("red", &error));
    EXPECT_EQ(error, "no skeleton data");
    EXPECT_EQ(g.SetAnimation(0, "Idle", true), nullptr);
    g.SetToSetupPose();
    g.ClearTrack(0);
    EXPECT_TRUE(g.AnimationNames().empty());
    DrawList list;
    g.AppendDrawList(list, {}, {});
    // Runs frames as well, so the component's own updates are covered and not just direct calls.
    engine.Advance(0.1);
    EXPECT_TRUE(list.vertices.empty());
}

TEST_F(DisplayTest, GraphicDrawsAtItsPivotScaledAndFaded) {
    auto data =
        test::LoadOrFail(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
        "skins": [{"name": "default", "attachments": {"s": {"a": {"region": "r", "width": 20, "height": 10}}}}]})");
    SkeletonGraphic& g = MakeGraphic(data);
    g.scale = 2;
    DrawList list;
    // Local UI units (y up) to a frame whose pivot point is at pixel (100, 50).
    g.AppendDrawList(list, Affine2{1, 0, 0, -1, 100, 50}, {}, 0.5f);
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(list.vertices[0].pos.x, 80);  // top-left: (-10, 5) skeleton units, doubled
    EXPECT_FLOAT_EQ(list.vertices[0].pos.y, 40);
    EXPECT_EQ(list.vertices[0].color >> 24, 128u);
}

TEST_F(DisplayTest, WorldSkeletonFollowsItsTransformAtAHundredUnitsPerWorldUnit) {
    auto data =
        test::LoadOrFail(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
        "skins": [{"name": "default", "attachments": {"s": {"a": {"region": "r", "width": 200, "height": 100}}}}]})");
    GameObject& go = engine.CreateObject({.name = "Part"});
    auto& a = go.AddComponent<SkeletonAnimation>();
    a.regionResolver = AnyRegion();
    a.skeletonDataAsset = data;
    a.Initialize(true);
    go.transform().localPosition = {3, 1, 0};
    DrawList list;
    a.AppendDrawList(list, Affine2{10, 0, 0, -10, 0, 100}, {});  // 10 pixels per world unit
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_NEAR(list.vertices[0].pos.x, 20, 1e-4);  // world (3 - 1, 1 + 0.5)
    EXPECT_NEAR(list.vertices[0].pos.y, 85, 1e-4);
}

// Names picked, and the frame (64 per second) of each pick.
std::vector<std::string> RandomPicks(uint64_t seed, int seconds, std::vector<int>* frames = nullptr) {
    // Every call builds its own engine, so two calls share nothing but the seed and the shared
    // test data.
    StandardEngine engine{EngineConfig{.seed = seed}};
    auto data = test::Dancer();
    GameObject& go = engine.CreateObject({.name = "Dancer", .rect = true});
    auto& g = go.AddComponent<SkeletonGraphic>();
    g.regionResolver = AnyRegion();
    g.skeletonDataAsset = data;
    g.Initialize(true);
    go.AddComponent<DefaultRandomAnimation>();
    std::vector<std::string> picks;
    const TrackEntry* last = nullptr;
    for (int frame = 0; frame < seconds * 64; ++frame) {
        engine.Frame(1.0 / 64);
        const TrackEntry* now = g.animationState()->GetCurrent(0);
        // A new pick is noticed by the entry's address, not by its name, so picking the same
        // animation twice in a row still counts.
        if (now && now != last) {
            picks.push_back(now->animation().name);
            // An EXPECT and not an ASSERT, because gtest's fatal checks cannot be used in a
            // function that returns a value.
            EXPECT_TRUE(now->loop());
            if (frames) frames->push_back(frame);
        }
        last = now;
    }
    return picks;
}

TEST(RandomAnimation, DefaultPicksAtStartAndEveryThreeSeconds) {
    // Thirty seconds are frames 0 to 1919. Picks fall on 0, 192 and so on up to 1728; the next
    // would be frame 1920, just outside the run.
    std::vector<int> frames;
    std::vector<std::string> picks = RandomPicks(7, 30, &frames);
    // Start, then at 3, 6, ... 27 s: ten picks (a pick equal to the last still restarts the entry).
    ASSERT_EQ(picks.size(), 10u);
    EXPECT_EQ(frames[0], 0) << "the first pick is made when the component starts";
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 3 * 64) << "pick " << i;
    std::set<std::string> seen(picks.begin(), picks.end());
    // A random seed would miss one of the three about once in twenty runs, but the fixed seed
    // always gives the same picks.
    EXPECT_EQ(seen.size(), 3u) << "ten uniform picks of three should meet every animation";
    EXPECT_EQ(RandomPicks(7, 30), picks) << "the engine's seed decides";
}

TEST(RandomAnimation, NothingToPickLeavesTheTrackEmpty) {
    StandardEngine engine;
    // A skeleton with a bone but no animations, so the list to pick from is empty although the
    // graphic has data.
    auto data = test::LoadOrFail(R"({"bones": [{"name": "root"}]})");
    GameObject& go = engine.CreateObject({.name = "Still", .rect = true});
    auto& g = go.AddComponent<SkeletonGraphic>();
    g.skeletonDataAsset = data;
    g.Initialize(true);
    auto& random = go.AddComponent<RandomSkeletonAnimation>();
    engine.Frame(1.0 / 64);
    engine.Frame(1.0 / 64);
    // Asks directly as well, so an empty list is covered both when the component starts and on a
    // call from outside.
    random.PlayRandomAnimation();
    EXPECT_EQ(g.animationState()->GetCurrent(0), nullptr);
    // The test never sets this reference; the component has found the graphic on its own object.
    EXPECT_TRUE(random.skeletonGraphic);
}

// The picture delay: a dancer whose changes are all delayed by the output's latency shows, at
// every audio frame, the pose an undelayed dancer showed at that frame minus the latency.
struct ShiftCase {
    int latencyMs;
};

class PictureShift : public ::testing::TestWithParam<ShiftCase> {};

// Bone transforms, slot attachments and colours of a display after each engine frame, by the
// audio frame (48 kHz) the engine stood at.
std::map<int64_t, std::vector<float>> DanceRecord(double delaySeconds) {
    StandardEngine engine{EngineConfig{.seed = 42}};
    engine.SetPictureDelay(delaySeconds);
    GameObject& go = engine.CreateObject({.name = "Performer", .rect = true});
    auto& g = go.AddComponent<SkeletonGraphic>();
    g.regionResolver = AnyRegion();
    g.skeletonDataAsset = test::Dancer();
    g.Initialize(true);
    // What a performer does: idle, a dance from a tick, muted back to idle, the next loop.
    const std::vector<std::pair<double, const char*>> script = {
        {0.0, "Idle"}, {0.5, "Dance"}, {1.25, "Idle"}, {1.6, "Dance"}, {1.9, "Dance"}};
    // Engine frames of 360 audio frames: a whole number of them in each latency, none landing on
    // a key of the dances (0.5 s, 1 s), where a stepped key would flip on rounding.
    constexpr double kFrame = 360.0 / 48000;
    std::map<int64_t, std::vector<float>> record;
    size_t next = 0;
    while (engine.time().timeFrames < 48000 * 9 / 4) {
        while (next < script.size() && engine.time().timeFrames >= std::llround(script[next].first * 48000)) {
            g.SetAnimation(0, script[next++].second, true);
        }
        engine.Advance(kFrame, kFrame);
        std::vector<float> pose;
        for (const Bone& b : g.skeleton()->bones()) pose.insert(pose.end(), {b.x, b.y, b.rotation, b.scaleX, b.scaleY});
        for (const Slot& s : g.skeleton()->slots()) {
            pose.insert(pose.end(), {float(s.attachmentName), s.color.r, s.color.g, s.color.b, s.color.a});
        }
        record[engine.time().timeFrames] = std::move(pose);
    }
    return record;
}

TEST_P(PictureShift, PoseAtAFrameIsTheUndelayedPoseOfThatFrameMinusTheLatency) {
    const int64_t latency = int64_t(GetParam().latencyMs) * 48;
    const auto heard = DanceRecord(0);
    const auto drawn = DanceRecord(GetParam().latencyMs / 1000.0);
    const std::vector<double> changes = {0.5, 1.25, 1.6, 1.9};
    int compared = 0;
    for (const auto& [frame, pose] : drawn) {
        const int64_t then = frame - latency;
        if (then <= 0) continue;
        // Rounding of the frame deltas may land a change on either side of the frame it falls on.
        bool onAChange = false;
        for (double c : changes) onAChange |= std::llabs(then - std::llround(c * 48000)) <= 360;
        if (onAChange) continue;
        auto it = heard.find(then);
        ASSERT_NE(it, heard.end()) << "frame " << then;
        ASSERT_EQ(pose.size(), it->second.size());
        for (size_t i = 0; i < pose.size(); ++i) {
            ASSERT_NEAR(pose[i], it->second[i], 1e-3) << "value " << i << " at frame " << frame;
        }
        ++compared;
    }
    EXPECT_GT(compared, 200);
}

INSTANTIATE_TEST_SUITE_P(Latencies, PictureShift, ::testing::Values(ShiftCase{0}, ShiftCase{150}, ShiftCase{300}));

TEST_F(DisplayTest, DelayedChangeKeepsTheOldDanceUntilItIsHeard) {
    engine.SetPictureDelay(0.2);
    SkeletonGraphic& g = MakeGraphic(test::Dancer());
    ASSERT_NE(g.SetAnimation(0, "Idle", true), nullptr);
    engine.Advance(0.25, 1.0 / 64);
    ASSERT_NE(g.animationState()->GetCurrent(0), nullptr);
    EXPECT_EQ(g.animationState()->GetCurrent(0)->animation().name, "Idle");
    g.SetAnimation(0, "Dance", true);
    engine.Advance(0.125, 1.0 / 64);
    EXPECT_EQ(g.animationState()->GetCurrent(0)->animation().name, "Idle");
    engine.Advance(0.125, 1.0 / 64);
    EXPECT_EQ(g.animationState()->GetCurrent(0)->animation().name, "Dance");
    EXPECT_NEAR(g.animationState()->GetCurrent(0)->trackTime(), 0.05, 1e-6);
    // Clearing the track drops a change still on its way.
    g.SetAnimation(0, "Idle", true);
    g.ClearTrack(0);
    engine.Advance(0.5, 1.0 / 64);
    EXPECT_EQ(g.animationState()->GetCurrent(0), nullptr);
}

}  // namespace
}  // namespace grooble

/*
 * Checks how coroutines started on a component are resumed, chained, stopped and reported when
 * they fail. A test starts one of the component's routines, steps the engine with Frame or
 * Advance, then reads what the routine left in marks or ticks. The fixture builds a new engine and
 * component for each test, so these records begin empty. RoutineCount shows whether the engine
 * still holds a routine after it should have ended.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace grooble;

namespace {
class Runner : public Component {
public:
    std::vector<double> marks;
    Routine WaitTwice() {
        marks.push_back(engine().time().time);
        co_await WaitForSeconds(0.2);
        marks.push_back(engine().time().time);
        co_await WaitForSeconds(0.2);
        marks.push_back(engine().time().time);
    }
    Routine Frames() {
        marks.push_back(static_cast<double>(engine().time().frameCount));
        co_await NextFrame();
        marks.push_back(static_cast<double>(engine().time().frameCount));
    }
    Routine Child() {
        co_await WaitForSeconds(0.1);
        marks.push_back(1);
    }
    Routine Parent() {
        co_await Child();
        marks.push_back(2);
    }
    Routine Forever() {
        while (true) {
            ++ticks;
            co_await NextFrame();
        }
    }
    Routine Throws() {
        co_await NextFrame();
        // Thrown after a suspension, so the exception leaves the body during a later frame's
        // resume and not inside StartCoroutine.
        throw std::runtime_error("boom");
    }
    Routine StopsItself() {
        co_await NextFrame();
        StopAllCoroutines();
        // Still runs: stopping from inside does not cut the body short, it only prevents the
        // resume after the next co_await. The test therefore expects ticks to be 1.
        ++ticks;
        co_await NextFrame();
        ++ticks;  // never reached
    }
    int ticks = 0;
};

struct RoutineFixture : ::testing::Test {
    Engine engine;
    // Must stay below engine, because members are initialised in declaration order and this one
    // uses it.
    Runner& runner = engine.CreateObject({.name = "R"}).AddComponent<Runner>();
};
}  // namespace

TEST_F(RoutineFixture, RunsToFirstSuspensionAtOnceThenWaitsGameSeconds) {
    runner.StartCoroutine(runner.WaitTwice());
    ASSERT_EQ(runner.marks.size(), 1u);
    engine.Advance(1.0, 1.0 / 64);
    ASSERT_EQ(runner.marks.size(), 3u);
    // Frames last 1/64 s: 12 frames give 0.1875, too early, and 13 give 0.203125. The second wait
    // counts from there, so it is due at 0.403125 and ends on frame 26, at 0.40625.
    EXPECT_NEAR(runner.marks[1], 0.203125, 1e-9);  // first frame at or after 0.2 s
    EXPECT_NEAR(runner.marks[2], 0.40625, 1e-9);
}

TEST_F(RoutineFixture, NextFrameResumesInTheFollowingFrame) {
    engine.Frame(1.0 / 60);
    runner.StartCoroutine(runner.Frames());
    engine.Frame(1.0 / 60);
    ASSERT_EQ(runner.marks.size(), 2u);
    EXPECT_EQ(runner.marks[1], runner.marks[0] + 1);
}

TEST_F(RoutineFixture, AwaitedChildRunsBeforeParentContinues) {
    runner.StartCoroutine(runner.Parent());
    engine.Advance(0.5, 1.0 / 64);
    EXPECT_EQ(runner.marks, (std::vector<double>{1, 2}));
}

TEST_F(RoutineFixture, StopsWhenOwnerDisabledOrDestroyed) {
    runner.StartCoroutine(runner.Forever());
    engine.Advance(0.1, 0.05);
    int before = runner.ticks;
    runner.gameObject().SetActive(false);
    engine.Advance(0.1, 0.05);
    EXPECT_EQ(runner.ticks, before);
    EXPECT_EQ(engine.RoutineCount(), 0u);
    runner.gameObject().SetActive(true);
    runner.StartCoroutine(runner.Forever());
    engine.Destroy(&runner.gameObject());
    engine.Advance(0.1, 0.05);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineFixture, StopCoroutineAndSelfStopAreSafe) {
    RoutineHandle h = runner.StartCoroutine(runner.Forever());
    engine.Frame(0.01);
    runner.StopCoroutine(h);
    int ticks = runner.ticks;
    engine.Advance(0.1, 0.01);
    EXPECT_EQ(runner.ticks, ticks);
    // Clears the count left by Forever, so that the last check sees only StopsItself.
    runner.ticks = 0;
    runner.StartCoroutine(runner.StopsItself());
    engine.Advance(0.1, 0.01);
    EXPECT_EQ(runner.ticks, 1);
}

TEST_F(RoutineFixture, FailingRoutineIsLoggedAndEnds) {
    LogCapture capture;
    runner.StartCoroutine(runner.Throws());
    engine.Advance(0.1, 0.01);
    EXPECT_TRUE(capture.Contains("Routine failed: boom"));
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

// Two engines alive at once: which one is current, and handles that keep to their own engine
// whichever one is current.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/setup/Subsystems.h"
#include "engine/tween/Tween.h"

using namespace grooble;

namespace {

// Selects which of the two engines is destroyed first, so both orders run through the same checks.
struct DestroyOrderCase {
    bool firstMadeGoesFirst;
};
class TwoEnginesCurrent : public ::testing::TestWithParam<DestroyOrderCase> {};

TEST_P(TwoEnginesCurrent, IsNeverADestroyedEngine) {
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    // Construction makes an engine current, so the one made last holds the place.
    EXPECT_EQ(Engine::Current(), b.get());
    a->Frame(1.0 / 60);
    EXPECT_EQ(Engine::Current(), a.get()) << "a frame makes its engine current";
    b->Frame(1.0 / 60);
    EXPECT_EQ(Engine::Current(), b.get());

    // These are references to the unique_ptrs themselves, so resetting them destroys the chosen
    // engine and ownership is never moved.
    auto& first = GetParam().firstMadeGoesFirst ? a : b;
    auto& second = GetParam().firstMadeGoesFirst ? b : a;
    // The survivor's address and the other engine's id are saved now, because the first pointer is
    // null after the reset.
    Engine* survivor = second.get();
    const uint32_t firstId = first->id();
    first.reset();
    // b was current before the reset. Destroying a must therefore leave it alone, while destroying
    // b must hand the place to a.
    EXPECT_EQ(Engine::Current(), survivor);
    // Lookup by id gives null for a destroyed engine, which lets a stored id be checked without
    // touching freed memory.
    EXPECT_EQ(Engine::Find(firstId), nullptr);
    EXPECT_EQ(Engine::Find(survivor->id()), survivor);
    second.reset();
    EXPECT_EQ(Engine::Current(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoEnginesCurrent, ::testing::Values(DestroyOrderCase{true}, DestroyOrderCase{false}),
                         [](const auto& info) { return info.param.firstMadeGoesFirst ? "AThenB" : "BThenA"; });

TEST(TwoEngines, ASceneBuilderCreatesInItsOwnEngine) {
    Engine a;
    // The builder ignores its Engine parameter. The free CreateObject takes no engine either, so
    // the object lands in a only if loading makes a current for the duration of the builder.
    a.RegisterScene("Room", [](Engine&) { CreateObject({.name = "Chair"}); });  // the free helper
    Engine b;
    ASSERT_EQ(Engine::Current(), &b);
    a.LoadScene("Room");
    EXPECT_NE(a.FindByPath("Chair"), nullptr);
    EXPECT_EQ(b.FindByPath("Chair"), nullptr);
    EXPECT_EQ(Engine::Current(), &b) << "building gives the current place back";
}

// Declaration order matters: b must come after a to be current, and both objects after the engines
// that create them.
struct TweenEngines : ::testing::Test {
    StandardEngine a;
    StandardEngine b;  // made last: current
    GameObject& objA = a.CreateObject({.name = "A"});
    GameObject& objB = b.CreateObject({.name = "B"});
};

TEST_F(TweenEngines, ATweenOnAnObjectOfAMovesItWhileBIsCurrent) {
    ASSERT_EQ(Engine::Current(), &b);
    TweenHandle h = DOLocalMoveY(objA, 100, 1.0f);
    EXPECT_EQ(h.engine(), a.id());
    // The two counts together show that the tween was registered once, with the target's engine
    // and not with the current one.
    EXPECT_EQ(TweenManager::Of(a).ActiveCount(), 1u);
    EXPECT_EQ(TweenManager::Of(b).ActiveCount(), 0u);
    a.Advance(1.1, 1.0 / 64);
    EXPECT_FLOAT_EQ(objA.transform().localPosition.y, 100);
}

TEST_F(TweenEngines, AHandleActsOnItsOwnEngineOnly) {
    // Both engines number their tweens from 1: the same id on each.
    TweenHandle onA = DOLocalMoveY(objA, 100, 1.0f);
    TweenHandle onB = DOLocalMoveY(objB, 100, 1.0f);
    // Equal ids are a precondition: with different ones, a Kill sent to the wrong engine would
    // find nothing and the mistake would go unseen.
    ASSERT_EQ(onA.id(), onB.id());
    // With b current, a Kill that went by the current engine would stop onB instead.
    b.MakeCurrent();
    onA.Kill();
    EXPECT_FALSE(onA.IsActive());
    EXPECT_TRUE(onB.IsActive());
    b.Advance(1.1, 1.0 / 64);
    EXPECT_FLOAT_EQ(objB.transform().localPosition.y, 100);
    a.Advance(1.1, 1.0 / 64);
    // The tween was killed before a ran a single frame, so y is still at its starting 0.
    EXPECT_FLOAT_EQ(objA.transform().localPosition.y, 0);
}

TEST_F(TweenEngines, DOKillFindsTheTargetsEngine) {
    DOLocalMoveY(objA, 100, 1.0f);
    b.MakeCurrent();
    EXPECT_EQ(DOKill(objA), 1);
    EXPECT_EQ(TweenManager::Of(a).ActiveCount(), 0u);
}

TEST(TwoEngines, AHandleOutlivingItsEngineFindsNothing) {
    // Declared outside the inner block so that the handle survives the engine it was issued by.
    TweenHandle old;
    {
        StandardEngine gone;
        old = DOLocalMoveY(gone.CreateObject({.name = "G"}), 1, 1.0f);
        ASSERT_TRUE(old.IsActive());
    }
    StandardEngine next;
    GameObject& g = next.CreateObject({.name = "N"});
    TweenHandle fresh = DOLocalMoveY(g, 100, 1.0f);
    // The new engine hands out the same tween id again, so only the engine part of the handle can
    // tell the two apart.
    ASSERT_EQ(fresh.id(), old.id());
    EXPECT_FALSE(old.IsActive());
    // Killing through the stale handle must do nothing; the check below would catch it stopping
    // the new tween.
    old.Kill();
    EXPECT_TRUE(fresh.IsActive());
}

class Waiter : public Component {
public:
    bool done = false;
    Routine WaitABit() {
        co_await WaitForSeconds(0.2);
        done = true;
    }
    // Never finishes by itself, so a routine count that drops to 0 can only come from a stop.
    Routine Forever() {
        while (true) co_await NextFrame();
    }
};

TEST(TwoEngines, ARoutineWaitsOnItsOwnEnginesClock) {
    Engine a;
    Waiter& w = a.CreateObject({.name = "W"}).AddComponent<Waiter>();
    Engine b;
    // Were the wait measured on b's clock, it would end at about 5.2 s, and advancing a by 0.3 s
    // would not get there.
    b.Advance(5.0);  // b's clock is far ahead of a's
    ASSERT_EQ(Engine::Current(), &b);
    w.StartCoroutine(w.WaitABit());
    a.Advance(0.3);
    EXPECT_TRUE(w.done);
}

TEST(TwoEngines, ARoutineHandleStopsNothingOnAnotherEngine) {
    Engine a, b;
    Waiter& wa = a.CreateObject({.name = "W"}).AddComponent<Waiter>();
    Waiter& wb = b.CreateObject({.name = "W"}).AddComponent<Waiter>();
    RoutineHandle ha = wa.StartCoroutine(wa.Forever());
    RoutineHandle hb = wb.StartCoroutine(wb.Forever());
    ASSERT_EQ(ha.id, hb.id);
    // This handle's id matches a routine running on b, but it was issued by a. The count must stay
    // at 1.
    wb.StopCoroutine(ha);
    EXPECT_EQ(b.RoutineCount(), 1u);
    wa.StopCoroutine(ha);
    EXPECT_EQ(a.RoutineCount(), 0u);
}

}  // namespace

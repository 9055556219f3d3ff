/*
 * Runs the object pool inside a real engine and checks which instance each request gets back. The
 * fixture registers two templates, points the pool at the Root one for its containers and runs one
 * zero-length frame before a test starts. Tests then request instances, park them with the
 * DeActive calls and move engine time forward to drive pre-creation and expiry. Destruction takes
 * effect in a later frame, so a frame is run before a dead entry is examined.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/ObjectPool.h"
#include "game/foundation/TimePool.h"

using namespace grooble;
using PoolingObject::Runtime::ObjectPool;

struct PoolFixture : ::testing::Test {
    StandardEngine engine{EngineConfig{.wallClockStart = 1000}};
    ObjectPool* pool = nullptr;
    GameObject* parentA = nullptr;
    GameObject* parentB = nullptr;
    void SetUp() override {
        engine.RegisterTemplate({"Item", "Prefabs/Item", [](Engine& e, GameObject* parent) -> GameObject& {
                                     return e.CreateObject({.name = "Item", .parent = parent});
                                 }});
        engine.RegisterTemplate({"Root", "Prefabs/Root", [](Engine& e, GameObject* parent) -> GameObject& {
                                     return e.CreateObject({.name = "Root", .parent = parent});
                                 }});
        pool = &engine.CreateObject({.name = "Pool"}).AddComponent<ObjectPool>();
        pool->rootObject = "Prefabs/Root";
        parentA = &engine.CreateObject({.name = "A"});
        parentB = &engine.CreateObject({.name = "B"});
        engine.Frame(0);
    }
    const Template& item() { return *engine.FindTemplate("Prefabs/Item"); }
};

TEST_F(PoolFixture, ReusesParkedInstancesUnderTheirOldParent) {
    GameObject* first = pool->GetObjectContentParent("Item", item(), parentA);
    GameObject* second = pool->GetObjectContentParent("Item", item(), parentA);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->name(), "Item");  // copy suffix removed
    EXPECT_EQ(pool->objectPool["Item"].size(), 2u);
    EXPECT_EQ(pool->lstTypeObject, std::vector<std::string>{"Item"});
    pool->DeActiveGameObject(first);
    // The parked instance is handed back where it already hangs, so the parentB passed here has no
    // effect on it.
    GameObject* again = pool->GetObjectContentParent("Item", item(), parentB);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->parent(), parentA);
}

TEST_F(PoolFixture, DeadEntriesAreSkippedAndClearStartsAnew) {
    GameObject* first = pool->GetObjectContentParent("Item", item(), parentA);
    pool->DestroyGameObjectPool(first);
    // Lets the destruction finish, so the next request meets a dead entry and has to create a new
    // instance instead of reusing one.
    engine.Frame(0.01);
    GameObject* next = pool->GetObjectContentParent("Item", item(), parentA);
    EXPECT_NE(next, nullptr);
    EXPECT_EQ(pool->objectPool["Item"].size(), 2u);  // the dead entry stays listed
    pool->ClearOldObject();
    EXPECT_TRUE(pool->allObject.empty());
    engine.Frame(0.01);
    GameObject* fresh = pool->GetObjectContentParent("Item", item(), parentA);
    EXPECT_EQ(pool->objectPool["Item"].size(), 1u);
    EXPECT_EQ(pool->lstTypeObject.size(), 1u);
    EXPECT_NE(fresh, nullptr);
}

TEST_F(PoolFixture, ParentlessInstancesGetAContainerWithCountdown) {
    // The path overload puts the instance in a container that carries the countdown. The template
    // overload below leaves it without a parent and puts the countdown on the instance itself. The
    // first instance is still active, so the second request cannot reuse it.
    GameObject* viaPath = pool->GetObjectNotParent("Item", std::string("Prefabs/Item"));
    ASSERT_NE(viaPath->parent(), nullptr);
    EXPECT_EQ(viaPath->parent()->name(), "Item");
    EXPECT_NE(viaPath->parent()->GetComponent<TimePool>(), nullptr);
    GameObject* viaTemplate = pool->GetObjectNotParent("Item", item());
    EXPECT_EQ(viaTemplate->parent(), nullptr);
    EXPECT_NE(viaTemplate->GetComponent<TimePool>(), nullptr);
}

TEST_F(PoolFixture, GradualPreCreationOneEvery50ms) {
    // Three requests are queued and one is served per 50 ms. The checks fall at 0.04, 0.06, 0.11
    // and 0.16 s, between the multiples of 50 ms, so rounding in the summed frame times cannot
    // change the counts.
    for (int i = 0; i < 3; ++i) pool->InitObjectPool("Prefabs/Item");
    engine.Advance(0.04, 0.01);
    EXPECT_EQ(pool->allObject.size(), 0u);
    engine.Advance(0.02, 0.01);
    EXPECT_EQ(pool->allObject.size(), 1u);
    engine.Advance(0.05, 0.01);
    EXPECT_EQ(pool->allObject.size(), 2u);
    engine.Advance(0.05, 0.01);
    EXPECT_EQ(pool->allObject.size(), 3u);
    EXPECT_TRUE(pool->generationObjectCompleted);
    for (auto& ref : pool->allObject) EXPECT_FALSE(ref->activeSelf());
}

TEST_F(PoolFixture, ExpiryDestroysUntouchedParkedInstanceAfterTouchDelay) {
    pool->timeVisit = 15;
    GameObject* g = pool->GetObjectContentParent("Item", item(), nullptr);
    // A Ref can still be asked after its object is destroyed, where the raw parent pointer would
    // dangle.
    Ref<GameObject> container(g->parent());
    pool->DeActiveGameObjectTimePool(g);
    engine.Advance(10, 0.25);
    pool->ActiveGameObjectPool(g);  // touched at 10 s
    engine.Advance(5.5, 0.25);      // first check at 15 s finds only 5 s untouched
    EXPECT_TRUE(container.IsAlive());
    // At 30 s the instance has been untouched for 20 s, more than the 15 s of timeVisit, so its
    // container goes.
    engine.Advance(15, 0.25);  // next check at 30 s
    EXPECT_FALSE(container);
}

TEST_F(PoolFixture, CountdownNeverDestroysAnInstanceInUse) {
    GameObject* g = pool->GetObjectNotParent("Item", item());  // countdown sits on the instance
    Ref<GameObject> ref(g);
    pool->DeActiveGameObjectTimePool(g);
    engine.Advance(5, 0.25);
    GameObject* reused = pool->GetObjectNotParent("Item", item());
    EXPECT_EQ(reused, g);
    // Expiry checks fall due in these 40 s, but the instance is active again and has to survive
    // them.
    engine.Advance(40, 0.25);
    EXPECT_TRUE(ref.IsAlive());
    pool->DeActiveGameObjectTimePool(g);  // parked again while inactive: the countdown still runs
    engine.Advance(16, 0.25);
    EXPECT_FALSE(ref);
}

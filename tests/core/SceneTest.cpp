/*
 * Checks how the engine replaces one scene by another, at once or through an AsyncOperation, and
 * which objects live through the change. Scenes are registered as builder functions, and a test
 * drives time itself with Frame or Advance, so it can look at the engine between two frames. The
 * later tests use a scene whose builder queues further steps, and follow how these are run,
 * finished or dropped.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace grooble;

namespace {
// Empty on purpose: it only gives FindObjectOfType a type to look for.
class Marker : public Component {};
}

// "Loading" makes one object that is kept across loads and one that goes away with its scene, so a
// single load shows both outcomes.
struct SceneFixture : ::testing::Test {
    Engine engine;
    void SetUp() override {
        engine.RegisterScene("Loading", [](Engine& e) {
            auto& keep = e.CreateObject({.name = "Service"});
            keep.AddComponent<Marker>();
            e.DontDestroyOnLoad(keep);
            e.CreateObject({.name = "LoadingScreen"});
        });
        engine.RegisterScene("GamePlay", [](Engine& e) { e.CreateObject({.name = "Menu"}); });
    }
};

TEST_F(SceneFixture, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    engine.LoadScene("Loading");
    AsyncOperation& op = engine.LoadSceneAsync("GamePlay");
    op.allowSceneActivation = false;
    // A second of frames, about 60, shows that the load is held by the flag and not merely slow.
    engine.Advance(1.0, 1.0 / 60);
    EXPECT_FLOAT_EQ(op.progress, 0.9f);
    EXPECT_FALSE(op.isDone);
    EXPECT_NE(engine.FindByPath("LoadingScreen"), nullptr);
    op.allowSceneActivation = true;
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(op.isDone);
    EXPECT_FLOAT_EQ(op.progress, 1.0f);
    EXPECT_EQ(engine.activeScene()->name(), "GamePlay");
    EXPECT_EQ(engine.FindByPath("LoadingScreen"), nullptr);
    EXPECT_NE(engine.FindByPath("Menu"), nullptr);
    EXPECT_NE(engine.FindByPath("Service"), nullptr);  // survived the load
    EXPECT_NE(engine.FindObjectOfType<Marker>(), nullptr);
}

TEST_F(SceneFixture, SyncLoadFromInsideAFrameWaitsForItsEnd) {
    class Loader : public Component {
    protected:
        void Update() override {
            engine().LoadScene("GamePlay");
            // Uses the component after asking for the load. Had LoadScene replaced the scene on
            // the spot, this object would already be destroyed.
            name();  // still alive here
        }
    };
    engine.LoadScene("Loading");
    engine.FindByPath("LoadingScreen")->AddComponent<Loader>();
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(engine.activeScene()->name(), "GamePlay");
}

// A scene built in steps: the builder's part now, each step in a frame of its own.
struct SteppedSceneFixture : SceneFixture {
    struct Awakened : Component {
        // Shared by all instances and by all tests in the process, hence the reset in SetUp.
        static inline int count = 0;
        void Awake() override { ++count; }
    };
    std::vector<int> awakeBeforeStep;  // Awake calls seen as each step began
    void SetUp() override {
        // Needed for "Loading" and "GamePlay", which the base fixture registers.
        SceneFixture::SetUp();
        Awakened::count = 0;
        engine.RegisterScene("Stepped", [this](Engine& e) {
            e.CreateObject({.name = "Menu"}).AddComponent<Awakened>();
            for (const char* name : {"Stage", "Monsters"})
                e.AddSceneStep([this, name](Engine& eng) {
                    // Noted before the step creates its own object, so the count covers only what
                    // came earlier: 1 for Menu, then 2 with Stage.
                    awakeBeforeStep.push_back(Awakened::count);
                    eng.CreateObject({.name = name}).AddComponent<Awakened>();
                });
        });
    }
    bool Has(const char* path) { return engine.FindByPath(path) != nullptr; }
};

TEST_F(SteppedSceneFixture, AsyncLoadBuildsAStepAFrameAndIsDoneAfterTheLast) {
    engine.LoadScene("Loading");
    AsyncOperation& op = engine.LoadSceneAsync("Stepped");
    int completed = 0;
    op.completed = [&] { ++completed; };
    engine.Frame(1.0 / 60);  // activated: the builder's part only
    EXPECT_TRUE(Has("Menu"));
    EXPECT_FALSE(Has("Stage"));
    EXPECT_FALSE(op.isDone);
    EXPECT_EQ(engine.PendingSceneSteps(), 2u);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(Has("Stage"));
    EXPECT_FALSE(Has("Monsters"));
    EXPECT_FALSE(op.isDone);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(Has("Monsters"));
    EXPECT_TRUE(op.isDone);
    EXPECT_FLOAT_EQ(op.progress, 1.0f);
    EXPECT_EQ(completed, 1);
    // What each step builds on is awake by then.
    EXPECT_EQ(awakeBeforeStep, (std::vector<int>{1, 2}));
    // Another half second of frames must neither report completion again nor wake an object twice.
    engine.Advance(0.5, 1.0 / 60);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Awakened::count, 3);
}

TEST_F(SteppedSceneFixture, SyncLoadBuildsEveryStepAtOnce) {
    // Called between frames, so the load and its steps are finished when it returns, with no frame
    // run.
    engine.LoadScene("Stepped");
    EXPECT_TRUE(Has("Menu") && Has("Stage") && Has("Monsters"));
    EXPECT_EQ(engine.PendingSceneSteps(), 0u);
    EXPECT_EQ(Awakened::count, 3);
}

TEST_F(SteppedSceneFixture, ASceneLoadedMidwayDropsTheStepsLeft) {
    AsyncOperation& op = engine.LoadSceneAsync("Stepped");
    engine.Frame(1.0 / 60);  // activated, no step built yet
    ASSERT_EQ(engine.PendingSceneSteps(), 2u);
    engine.LoadScene("Loading");
    EXPECT_EQ(engine.PendingSceneSteps(), 0u);
    EXPECT_TRUE(op.isDone);  // whoever waits on it is not left waiting
    // Gives any step that was wrongly kept several frames in which to build its object.
    engine.Advance(0.2, 1.0 / 60);
    EXPECT_TRUE(Has("LoadingScreen"));
    EXPECT_FALSE(Has("Stage") || Has("Monsters") || Has("Menu"));
}

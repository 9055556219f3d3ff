/*
 * Checks the two ways of changing scene: an asynchronous load that can be held back, and a direct
 * load requested from inside a component's update. Scenes are registered as functions that fill
 * the engine with objects, and the tests look those objects up by path to see which scene is live.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace grooble;

namespace {
class Marker : public Component {};
}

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
    // Set before any frame runs, as the load could otherwise activate during the Advance below.
    op.allowSceneActivation = false;
    engine.Advance(1.0, 1.0 / 60);
    EXPECT_FLOAT_EQ(op.progress, 0.9f);
    EXPECT_FALSE(op.isDone);
    EXPECT_NE(engine.FindByPath("LoadingScreen"), nullptr);
    op.allowSceneActivation = true;
    engine.Frame(1.0 / 60);
    // op is read after the switch, so the operation has to outlive the scene it replaced.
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
            name();  // still alive here
        }
    };
    // Outside a frame the load is complete on return; the next line already dereferences an object
    // from the new scene.
    engine.LoadScene("Loading");
    engine.FindByPath("LoadingScreen")->AddComponent<Loader>();
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(engine.activeScene()->name(), "GamePlay");
}

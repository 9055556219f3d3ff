#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Observer.h"
#include "game/foundation/SceneSingleton.h"

using grooble::ObserverData;

namespace {
std::vector<std::string> calls;

struct Listener {
    std::string name;
    void OnEvent(const ObserverData& d) {
        calls.push_back(name + (d.has_value() ? ":" + std::any_cast<std::string>(d) : ":none"));
    }
    void OnOther(const ObserverData&) { calls.push_back(name + ".other"); }
    void Fail(const ObserverData&) { throw std::runtime_error("callback broke"); }
};

struct ObserverFixture : ::testing::Test {
    grooble::Engine engine;
    Observer& bus = Observer::Instance();
    void SetUp() override { calls.clear(); }
};
}  // namespace

TEST_F(ObserverFixture, SameTargetAndFunctionIsOneEntryRebuiltValueRemovesIt) {
    Listener a{"a"};
    bus.AddObserver("PreviewMode", {&a, &Listener::OnEvent});
    bus.AddObserver("PreviewMode", {&a, &Listener::OnEvent});
    bus.Notify("PreviewMode", std::string("id1"));
    EXPECT_EQ(calls, std::vector<std::string>{"a:id1"});
    bus.RemoveObserver("PreviewMode", {&a, &Listener::OnEvent});
    calls.clear();
    bus.Notify("PreviewMode", std::string("id1"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ObserverFixture, DifferentTargetsOrFunctionsAreDistinct) {
    Listener a{"a"}, b{"b"};
    bus.AddObserver("T", {&a, &Listener::OnEvent});
    bus.AddObserver("T", {&b, &Listener::OnEvent});
    bus.AddObserver("T", {&a, &Listener::OnOther});
    bus.Notify("T");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:none", "b:none", "a.other"}));
}

TEST_F(ObserverFixture, TopicsAreCaseSensitiveAndCreatedByAnyOperation) {
    Listener a{"a"};
    bus.RemoveObserver("NeverUsed", {&a, &Listener::OnEvent});
    EXPECT_TRUE(bus.dictObserver.count("NeverUsed"));
    EXPECT_TRUE(bus.dictObserver["NeverUsed"].empty());
    bus.AddObserver("PlayMusic", {&a, &Listener::OnEvent});
    bus.Notify("playmusic");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(bus.dictObserver.count("playmusic"));
}

TEST_F(ObserverFixture, FailingCallbackIsLoggedAndOthersStillRunInOrder) {
    Listener a{"a"}, b{"b"}, c{"c"};
    bus.AddObserver("T", {&a, &Listener::OnEvent});
    bus.AddObserver("T", {&b, &Listener::Fail});
    bus.AddObserver("T", {&c, &Listener::OnEvent});
    grooble::LogCapture capture;
    bus.Notify("T");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:none", "c:none"}));
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"Observer failed to notify: Tcallback broke"});
    capture.Clear();
    bus.Notify("T", std::string("x"));
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"Observer failed to notify: callback broke"});
}

TEST_F(ObserverFixture, CallbackMayChangeItsOwnTopicDuringNotification) {
    struct SelfRemover {
        Observer* bus;
        int runs = 0;
        void On(const ObserverData&) {
            ++runs;
            bus->RemoveObserver("T", {this, &SelfRemover::On});
        }
    } r{&bus};
    Listener a{"a"};
    bus.AddObserver("T", {&r, &SelfRemover::On});
    bus.AddObserver("T", {&a, &Listener::OnEvent});
    bus.Notify("T");
    bus.Notify("T");
    EXPECT_EQ(r.runs, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:none", "a:none"}));
}

TEST(ObserverPerEngine, EachEngineStartsWithAnEmptyBus) {
    Listener a{"a"};
    {
        grooble::Engine first;
        Observer::Instance().AddObserver("T", {&a, &Listener::OnEvent});
    }
    grooble::Engine second;
    EXPECT_FALSE(Observer::Instance().dictObserver.count("T"));
}

TEST(SceneSingletonLookup, FindsLiveComponentAndLooksAgainAfterDestroy) {
    grooble::Engine engine;
    grooble::LogCapture capture;
    EXPECT_EQ(DesignPattern::SceneSingleton<GameManager>::Instance(), nullptr);
    EXPECT_EQ(DesignPattern::SceneSingleton<GameManager>::Instance(), nullptr);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"GameManager == null", "GameManager == null"}));
    auto& first = engine.CreateObject({.name = "A"}).AddComponent<GameManager>();
    auto& second = engine.CreateObject({.name = "B"}).AddComponent<GameManager>();
    EXPECT_EQ(DesignPattern::SceneSingleton<GameManager>::Instance(), &first);
    engine.Destroy(&first.gameObject());
    engine.Frame(0.01);
    EXPECT_EQ(DesignPattern::SceneSingleton<GameManager>::Instance(), &second);
}

TEST(GameManagerRotation, LandscapeOnlyAutoRotation) {
    grooble::Engine engine;
    engine.CreateObject({.name = "GM"}).AddComponent<GameManager>().OnSetAutoRotateScene();
    const auto& s = engine.screen();
    EXPECT_FALSE(s.autorotateToPortrait);
    EXPECT_FALSE(s.autorotateToPortraitUpsideDown);
    EXPECT_TRUE(s.autorotateToLandscapeLeft && s.autorotateToLandscapeRight);
    EXPECT_EQ(s.orientation, grooble::ScreenOrientation::AutoRotation);
}

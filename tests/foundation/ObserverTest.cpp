/*
 * Checks the topic-based observer bus, then the scene singleton lookup and the screen rotation set
 * by GameManager. AddObserver and Subscribe file a target and member function under a topic in
 * dictObserver, and Notify calls the entries of that topic in the order they were added. Entries
 * added with AddObserver are removed by an equal target and function, while Subscribe returns a
 * token that ends the entry when reset or destroyed. The bus belongs to the running engine, so an
 * engine has to exist before Observer::Instance() is used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Observer.h"
#include "game/foundation/SceneSingleton.h"

using grooble::ObserverData;

namespace {
// One log for all listeners, so that the order of calls between different listeners can be
// compared. It outlives a single test, which is why the fixture clears it in SetUp.
std::vector<std::string> calls;

struct Listener {
    std::string name;
    void OnEvent(const ObserverData& d) {
        // The cast needs an exact std::string in the payload and throws for anything else. Callers
        // therefore pass std::string("id1") and not a bare literal, which would be stored as a
        // const char*.
        calls.push_back(name + (d.has_value() ? ":" + std::any_cast<std::string>(d) : ":none"));
    }
    void OnOther(const ObserverData&) { calls.push_back(name + ".other"); }
    void Fail(const ObserverData&) { throw std::runtime_error("callback broke"); }
};

struct ObserverFixture : ::testing::Test {
    grooble::StandardEngine engine;
    // Members are initialised in declaration order, so the engine above is already running when
    // the bus is fetched. Swapping the two would ask for a bus before its engine exists.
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
    // This value is built anew and shares nothing with the added one but target and function,
    // which is enough to find the entry.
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
    // The extra parentheses keep the macro from splitting the initialiser list at its commas.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:none", "b:none", "a.other"}));
}

// A topic is its exact name: another case neither reaches nor removes its observers.
struct TopicCase {
    const char* notified;
    const char* removed;  // nullptr: nothing removed before the notification
    bool reached;
    friend std::ostream& operator<<(std::ostream& os, const TopicCase& c) {
        return os << "notify '" << c.notified << "' after removing '" << (c.removed ? c.removed : "") << "'";
    }
};
// ObserverFixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class TopicNames : public ObserverFixture, public ::testing::WithParamInterface<TopicCase> {};
TEST_P(TopicNames, TopicsAreCaseSensitive) {
    Listener a{"a"};
    bus.AddObserver("PlayMusic", {&a, &Listener::OnEvent});
    if (GetParam().removed) bus.RemoveObserver(GetParam().removed, {&a, &Listener::OnEvent});
    bus.Notify(GetParam().notified);
    EXPECT_EQ(calls, GetParam().reached ? std::vector<std::string>{"a:none"} : std::vector<std::string>{});
}
// The trailing space in "PlayMusic " makes it another topic, just as a change of case does. In the
// last two cases the removal under "playmusic" leaves the observer in place, while the one under
// the exact name takes it out.
INSTANTIATE_TEST_SUITE_P(
    Names, TopicNames,
    ::testing::Values(TopicCase{"PlayMusic", nullptr, true}, TopicCase{"playmusic", nullptr, false},
                      TopicCase{"PLAYMUSIC", nullptr, false}, TopicCase{"PlayMusic ", nullptr, false},
                      TopicCase{"PlayMusic", "playmusic", true}, TopicCase{"PlayMusic", "PlayMusic", false}));

// Removing from a topic nobody used changes nothing, and leaves no topic behind.
TEST_F(ObserverFixture, RemovingFromAnUnknownTopicChangesNothing) {
    Listener a{"a"};
    bus.AddObserver("PlayMusic", {&a, &Listener::OnEvent});
    // A full copy, compared as a whole afterwards, so even an empty list left under NeverUsed
    // would fail the test. Looking the topic up with [] would insert it.
    const auto before = bus.dictObserver;
    bus.RemoveObserver("NeverUsed", {&a, &Listener::OnEvent});
    EXPECT_EQ(bus.dictObserver, before);
}

TEST_F(ObserverFixture, FailingCallbackIsLoggedAndOthersStillRunInOrder) {
    Listener a{"a"}, b{"b"}, c{"c"};
    bus.AddObserver("T", {&a, &Listener::OnEvent});
    // The failing callback sits between two working ones, so the test shows both that a has run
    // and that c is still reached after the exception.
    bus.AddObserver("T", {&b, &Listener::Fail});
    bus.AddObserver("T", {&c, &Listener::OnEvent});
    grooble::LogCapture capture;
    bus.Notify("T");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:none", "c:none"}));
    // Without a payload the topic name stands directly before the exception text. With a payload,
    // as in the second notification, the topic is left out.
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"Observer failed to notify: Tcallback broke"});
    capture.Clear();
    bus.Notify("T", std::string("x"));
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"Observer failed to notify: callback broke"});
}

// The first entry removes itself while the topic is being notified. Listener a, next in line, must
// not be skipped by the shrinking list: it runs in both rounds, while the remover runs only in the
// first.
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
    // Declared outside the block so that it outlives the first engine.
    Listener a{"a"};
    {
        grooble::StandardEngine first;
        Observer::Instance().AddObserver("T", {&a, &Listener::OnEvent});
    }
    grooble::StandardEngine second;
    // Uses count because [] would create the topic it is asking about.
    EXPECT_FALSE(Observer::Instance().dictObserver.count("T"));
}

TEST(SceneSingletonLookup, FindsLiveComponentAndLooksAgainAfterDestroy) {
    grooble::StandardEngine engine;
    grooble::LogCapture capture;
    EXPECT_EQ(DesignPattern::SceneSingleton<GameManager>::Instance(), nullptr);
    // The second miss must log again, which shows that a failed lookup is repeated and not
    // remembered.
    EXPECT_EQ(DesignPattern::SceneSingleton<GameManager>::Instance(), nullptr);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"GameManager == null", "GameManager == null"}));
    auto& first = engine.CreateObject({.name = "A"}).AddComponent<GameManager>();
    auto& second = engine.CreateObject({.name = "B"}).AddComponent<GameManager>();
    EXPECT_EQ(DesignPattern::SceneSingleton<GameManager>::Instance(), &first);
    engine.Destroy(&first.gameObject());
    // Destroy only marks the object. After this frame the component is gone, and the lookup has to
    // move on to the one on B.
    engine.Frame(0.01);
    EXPECT_EQ(DesignPattern::SceneSingleton<GameManager>::Instance(), &second);
}

// Whatever the screen allowed before, the game scene turns only between the two landscapes.
struct RotationCase {
    const char* before;
    grooble::Screen screen;
    friend std::ostream& operator<<(std::ostream& os, const RotationCase& c) { return os << c.before; }
};
class GameManagerRotation : public ::testing::TestWithParam<RotationCase> {};
TEST_P(GameManagerRotation, LandscapeOnlyAutoRotation) {
    using O = grooble::ScreenOrientation;
    grooble::StandardEngine engine;
    engine.screen() = GetParam().screen;
    engine.CreateObject({.name = "GM"}).AddComponent<GameManager>().OnSetAutoRotateScene();
    const grooble::Screen& s = engine.screen();
    // Collecting the allowed directions in a list makes a failure print which ones were on, where
    // four separate flags would show only true or false.
    std::vector<O> turnsTo;
    if (s.autorotateToPortrait) turnsTo.push_back(O::Portrait);
    if (s.autorotateToPortraitUpsideDown) turnsTo.push_back(O::PortraitUpsideDown);
    if (s.autorotateToLandscapeLeft) turnsTo.push_back(O::LandscapeLeft);
    if (s.autorotateToLandscapeRight) turnsTo.push_back(O::LandscapeRight);
    EXPECT_EQ(turnsTo, (std::vector<O>{O::LandscapeLeft, O::LandscapeRight}));
    EXPECT_EQ(s.orientation, O::AutoRotation);
}
INSTANTIATE_TEST_SUITE_P(Before, GameManagerRotation,
                         ::testing::Values(RotationCase{"defaults", {}},
                                           RotationCase{"portrait only",
                                                        {.orientation = grooble::ScreenOrientation::Portrait,
                                                         .autorotateToLandscapeLeft = false,
                                                         .autorotateToLandscapeRight = false}},
                                           RotationCase{"fixed landscape",
                                                        {.orientation = grooble::ScreenOrientation::LandscapeRight,
                                                         .autorotateToPortrait = false,
                                                         .autorotateToPortraitUpsideDown = false,
                                                         .autorotateToLandscapeLeft = false}}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "portrait only" becomes "portrait_only".
                             std::string name = info.param.before;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// ---- subscriptions as tokens

namespace {
// Keeps its token as a member, so destroying the component also ends the subscription without an
// explicit call.
class Subscriber : public grooble::Component {
public:
    int heard = 0;
    grooble::Subscription sub;
    void On(const ObserverData&) { ++heard; }
};
}  // namespace

TEST_F(ObserverFixture, ASubscriberDestroyedWithoutUnsubscribingIsNeverCalled) {
    auto& s = engine.CreateObject({.name = "S"}).AddComponent<Subscriber>();
    s.sub = bus.Subscribe("PlayMusic", &s, &Subscriber::On);
    bus.Notify("PlayMusic");
    ASSERT_EQ(s.heard, 1);
    engine.Destroy(&s.gameObject());
    bus.Notify("PlayMusic");  // same frame: marked, not yet freed
    EXPECT_EQ(s.heard, 1);
    // Frees the component and, with it, the token. The topic itself stays in dictObserver with an
    // empty list.
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(bus.dictObserver["PlayMusic"].empty()) << "the token went with its owner";
    bus.Notify("PlayMusic");  // would reach freed memory (the sanitizer build sees it)
}

TEST_F(ObserverFixture, AMovedTokenKeepsTheSubscription) {
    auto& s = engine.CreateObject({.name = "S"}).AddComponent<Subscriber>();
    grooble::Subscription first = bus.Subscribe("T", &s, &Subscriber::On);
    s.sub = std::move(first);
    // The moved-from token no longer holds anything, so resetting it must leave the subscription
    // now held by s.sub alone.
    first.Reset();
    bus.Notify("T");
    EXPECT_EQ(s.heard, 1);
    s.sub.Reset();
    bus.Notify("T");
    EXPECT_EQ(s.heard, 1);
    EXPECT_TRUE(bus.dictObserver["T"].empty());
}

TEST(ObserverPerEngine, ATokenOutlivingItsEngineEndsNothing) {
    // Declared before either engine so that it survives the first one together with the component
    // it was made for.
    grooble::Subscription kept;
    {
        grooble::StandardEngine first;
        auto& s = first.CreateObject({.name = "S"}).AddComponent<Subscriber>();
        kept = Observer::Instance().Subscribe("T", &s, &Subscriber::On);
    }
    grooble::StandardEngine second;
    Listener a{"a"};
    Observer::Instance().AddObserver("T", {&a, &Listener::OnEvent});
    // The second engine has an entry under the same topic name. The stale token must not remove
    // it, so the size stays 1.
    kept.Reset();
    EXPECT_EQ(Observer::Instance().dictObserver["T"].size(), 1u);
}

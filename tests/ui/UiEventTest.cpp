// UiEvent subscriptions as tokens: a handler ends with its token or its owner.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/ui/UiEvent.h"

namespace grooble {
namespace {

class Hearer : public Component {
public:
    // A sum, not a call count: after Invoke(2) and Invoke(3) it holds 5, so a total tells which
    // calls arrived.
    int heard = 0;
    Subscription sub;
    void On(int n) { heard += n; }
};

struct UiEventFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the event goes before the engine, and a token
    // still held by a Hearer there outlives its event.
    Engine engine;
    UiEvent<int> event;
    Hearer& hearer = engine.CreateObject({.name = "H"}).AddComponent<Hearer>();
};

struct DestroyedCase {
    const char* name;
    bool frameEnded;  // freed (token gone) or only marked for destruction
};
class DestroyedListener : public UiEventFixture, public ::testing::WithParamInterface<DestroyedCase> {};

TEST_P(DestroyedListener, IsNeverCalled) {
    hearer.sub = event.Listen(&hearer, &Hearer::On);
    event.Invoke(1);
    ASSERT_EQ(hearer.heard, 1);
    // Taken while the component is alive; the check at the end expects it to be empty in both
    // cases, marked or freed.
    Ref<Hearer> ref(hearer);
    int heardBefore = hearer.heard;
    engine.Destroy(&hearer.gameObject());  // never unsubscribes by hand
    if (GetParam().frameEnded) {
        // Ends the frame, which frees the object, so `hearer` dangles from here on and this branch
        // must not read it.
        engine.Frame(1.0 / 60);
        EXPECT_EQ(event.Count(), 0u) << "the token went with its owner";
        event.Invoke(1);  // would touch freed memory (the sanitizer build sees it)
    } else {
        event.Invoke(1);
        // Reading `heard` is valid here because no frame has ended and the object still exists.
        EXPECT_EQ(hearer.heard, heardBefore);
    }
    EXPECT_FALSE(ref);
}

INSTANTIATE_TEST_SUITE_P(When, DestroyedListener,
                         ::testing::Values(DestroyedCase{"SameFrame", false}, DestroyedCase{"Freed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiEventFixture, AMovedTokenKeepsTheSubscription) {
    Subscription first = event.Listen(&hearer, &Hearer::On);
    Subscription moved = std::move(first);
    EXPECT_FALSE(first.active());
    first.Reset();  // the moved-from token ends nothing
    event.Invoke(2);
    EXPECT_EQ(hearer.heard, 2);
    // Moving the token into the member keeps the handler: 2 heard before plus 3 now makes 5.
    hearer.sub = std::move(moved);
    event.Invoke(3);
    EXPECT_EQ(hearer.heard, 5);
    hearer.sub.Reset();
    event.Invoke(4);
    EXPECT_EQ(hearer.heard, 5);
    EXPECT_EQ(event.Count(), 0u);
}

TEST_F(UiEventFixture, ATokenMayOutliveItsEvent) {
    auto shortLived = std::make_unique<UiEvent<int>>();
    Subscription sub = shortLived->Listen(hearer, [](int) {});
    shortLived.reset();
    sub.Reset();  // ends nothing, touches nothing
    EXPECT_FALSE(sub.active());
}

TEST_F(UiEventFixture, AHandlerMayEndAnotherDuringInvoke) {
    Hearer& other = engine.CreateObject({.name = "O"}).AddComponent<Hearer>();
    // Subscribed first so that it runs first; `other` is destroyed while its own handler is still
    // waiting its turn in the same Invoke.
    hearer.sub = event.Listen(hearer, [&](int) { engine.Destroy(&other.gameObject()); });
    other.sub = event.Listen(&other, &Hearer::On);
    event.Invoke(1);
    EXPECT_EQ(other.heard, 0) << "destroyed by an earlier handler of the same call";
}

}  // namespace
}  // namespace grooble

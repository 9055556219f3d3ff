/*
 * Checks how the popup layer loads, reuses, hides and queues popups, with one visible at a time.
 * Showing a popup looks for one of exactly that class in the pool and otherwise builds it from the
 * template registered under its class name. The tests use real popups where show and hide tweens
 * matter, and plain ones without tweens where callbacks must run at once. Hiding then drives the
 * rest: callbacks, the render rate and the opening of the next queued popup.
 */
#include <gtest/gtest.h>

#include "engine/tween/TweenAnimation.h"
#include "game/menus/SettingPopup.h"
#include "game/menus/TutorialPopup.h"
#include "tests/popups/PopupFixture.h"

namespace {

using namespace grooble;

// Test popups: a plain one with no tweens and its subclass, from templates made here.
class PlainPopup : public BasePopup {
public:
    // Counts each fill, but keeps the last number when no data comes. Data of a type other than
    // int makes the cast throw.
    void InitializePopup(const std::any& data) override {
        ++fills;
        if (data.has_value()) lastData = std::any_cast<int>(data);
    }
    int fills = 0;
    int lastData = 0;
};
// Adds nothing, so it differs from its base in type alone; a pool search by dynamic_cast would
// wrongly accept it.
class DerivedPopup : public PlainPopup {};

// Must run before the first show of either class, because the layer finds a template by the
// address made from the class name.
void RegisterPlain(Engine& engine) {
    engine.RegisterTemplate({.name = "PlainPopup",
                             .path = PopupUI::PopupAddress("PlainPopup"),
                             .build = [](Engine& e, GameObject* parent) -> GameObject& {
                                 GameObject& g = e.CreateObject({.name = "PlainPopup", .parent = parent, .rect = true});
                                 g.AddComponent<Canvas>();
                                 g.AddComponent<PlainPopup>();
                                 return g;
                             }});
    engine.RegisterTemplate({.name = "DerivedPopup",
                             .path = PopupUI::PopupAddress("DerivedPopup"),
                             .build = [](Engine& e, GameObject* parent) -> GameObject& {
                                 GameObject& g =
                                     e.CreateObject({.name = "DerivedPopup", .parent = parent, .rect = true});
                                 g.AddComponent<Canvas>();
                                 g.AddComponent<DerivedPopup>();
                                 return g;
                             }});
}

class PopupLayer : public PopupFixture {
protected:
    PopupLayer() { RegisterPlain(engine); }
    // Counts pooled popups that are active along with their parents, skipping references that are
    // no longer set.
    int Visible() {
        int n = 0;
        for (auto& p : popups->_popupPoolList)
            if (p && p->gameObject().activeInHierarchy()) ++n;
        return n;
    }
};

TEST_F(PopupLayer, FirstShowLoadsByClassNameAndOpensThenCloseAndShowReuses) {
    auto* first = popups->ShowPopup<SettingPopup>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(log.Contains("Popup name: SettingPopup"));
    EXPECT_EQ(&first->gameObject(), engine.FindByPath("PopupUI/SettingPopup"));
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_EQ(engine.renderFrameInterval(), 2) << "every second frame while a popup shows";
    engine.Advance(0.5);
    PressAndWait(first->closeButton);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_EQ(engine.renderFrameInterval(), 1);
    // Clears the message from the first load, so that the check below can only find a second one.
    log.Clear();
    auto* again = popups->ShowPopup<SettingPopup>();
    EXPECT_EQ(again, first);
    EXPECT_EQ(popups->_popupPoolList.size(), 1u);
    EXPECT_FALSE(log.Contains("Popup name:")) << "a reused popup is not loaded again";
    EXPECT_TRUE(again->gameObject().activeSelf());
}

TEST_F(PopupLayer, APopupAskedForWhileAnotherIsOpenIsFilledButStaysHidden) {
    auto* settings = popups->ShowPopup<SettingPopup>();
    auto* plain = popups->ShowPopup<PlainPopup>(std::any(7));
    ASSERT_NE(plain, nullptr);
    // The hidden popup still receives its data at once, and the open one stays the current popup.
    EXPECT_EQ(plain->fills, 1);
    EXPECT_EQ(plain->lastData, 7);
    EXPECT_FALSE(plain->gameObject().activeSelf());
    EXPECT_TRUE(settings->gameObject().activeSelf());
    EXPECT_EQ(Visible(), 1);
    EXPECT_EQ(popups->GetPopupHierarchy(), settings);
}

TEST_F(PopupLayer, HideAllThenShowOpensTheNewOne) {
    popups->ShowPopup<SettingPopup>();
    popups->HideAllPopup();
    EXPECT_FALSE(popups->CheckPopupHasOpen());
    auto* tutorial = popups->ShowPopup<TutorialPopup>();
    EXPECT_TRUE(tutorial->gameObject().activeSelf());
    EXPECT_EQ(Visible(), 1);
}

TEST_F(PopupLayer, ASubclassInThePoolIsNeverReusedForItsBase) {
    auto* derived = popups->ShowPopup<DerivedPopup>();
    // Hidden without a callback and left in the pool, the subclass is now free for reuse, so only
    // the exact class check keeps it from being returned for its base.
    derived->HidePopup({}, false);
    auto* plain = popups->ShowPopup<PlainPopup>();
    EXPECT_NE(static_cast<PlainPopup*>(derived), plain);
    EXPECT_EQ(popups->_popupPoolList.size(), 2u);
    popups->HidePopup<PlainPopup>();  // exactly that class
    EXPECT_FALSE(plain->gameObject().activeSelf());
}

TEST_F(PopupLayer, WithoutTweensHideRunsBothCallbacksAtOnce) {
    auto* plain = popups->ShowPopup<PlainPopup>();
    // Two callbacks are counted apart: the one passed to HidePopup and the one stored beforehand.
    // Without tweens to wait for, both have run by the time HidePopup returns.
    int argument = 0, stored = 0;
    plain->SetHidePopupAction([&](const std::any&) { ++stored; });
    plain->HidePopup([&](const std::any&) { ++argument; }, false);
    EXPECT_EQ(argument, 1);
    EXPECT_EQ(stored, 1);
}

TEST_F(PopupLayer, ShowingClearsAnEarlierHideCallback) {
    auto* plain = popups->ShowPopup<PlainPopup>();
    int stored = 0;
    plain->SetHidePopupAction([&](const std::any&) { ++stored; });
    plain->HidePopup({}, false);
    ASSERT_EQ(stored, 1);
    // Showing again drops the stored callback, so the second hide leaves the count at 1.
    popups->ShowPopup<PlainPopup>();
    plain->HidePopup({}, false);
    EXPECT_EQ(stored, 1);
}

TEST_F(PopupLayer, HideWithTweensWaitsForThemToPlayBackToTheStart) {
    auto* settings = popups->ShowPopup<SettingPopup>();
    ASSERT_EQ(settings->tweens.size(), 2u);
    engine.Advance(0.5);  // the whole show sequence
    EXPECT_NEAR(settings->transform().localScale.x, 1.0f, 1e-4);
    int ended = 0;
    settings->HidePopup([&](const std::any&) { ++ended; }, false);
    // The object is inactive straight away, yet its tweens still play back from scale 1 to 0.6,
    // and the callback waits for them.
    EXPECT_FALSE(settings->gameObject().activeSelf()) << "gone at once";
    EXPECT_EQ(ended, 0);
    engine.Advance(0.5);
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(settings->transform().localScale.x, 0.6f, 1e-4);
}

// A hide this early must still finish, although one tween is partway and the other has nothing to
// play back. Otherwise the callback would never run.
TEST_F(PopupLayer, HideDuringTheShowSequenceStillEnds) {
    auto* settings = popups->ShowPopup<SettingPopup>();
    engine.Advance(0.05);  // tween 0 under way, tween 1 not started
    int ended = 0;
    settings->HidePopup([&](const std::any&) { ++ended; }, false);
    engine.Advance(0.5);
    EXPECT_EQ(ended, 1);
}

TEST_F(PopupLayer, AMissingTemplateIsAnErrorNamingTheAddressAndAddsNothing) {
    // No template is registered for this class, so the load fails; the pool must not keep an empty
    // entry for it.
    class Unknown : public PlainPopup {};
    EXPECT_EQ(popups->ShowPopup<Unknown>(), nullptr);
    EXPECT_TRUE(log.Contains("Assets/Popup/Unknown.prefab"));
    EXPECT_TRUE(popups->_popupPoolList.empty());
}

TEST_F(PopupLayer, SequenceOpensEachNextPopupOneSecondAfterAHide) {
    auto* a = popups->ShowPopup<PlainPopup>();
    auto* b = popups->ShowPopup<TutorialPopup>();
    ASSERT_FALSE(b->gameObject().activeSelf());
    popups->AddSequencePopup(a);
    popups->AddSequencePopup(b);
    // A null popup is ignored, so the queue holds two. Hiding the first leaves one, and the queue
    // is empty at the end.
    popups->AddSequencePopup(nullptr);
    EXPECT_EQ(popups->GetAllPopupQueue(), 2);
    EXPECT_TRUE(b->canvas->overrideSorting);
    EXPECT_EQ(b->canvas->sortingOrder, 200);
    a->HidePopup({}, false);
    EXPECT_EQ(popups->GetAllPopupQueue(), 1);
    engine.SetTimeScale(0);  // the delay is real time
    // Stops short of the one-second delay; the next 0.2 s brings the total to 1.1 s and passes it,
    // even with game time standing still.
    engine.Advance(0.9);
    EXPECT_FALSE(b->gameObject().activeSelf());
    engine.Advance(0.2);
    EXPECT_TRUE(b->gameObject().activeSelf());
    b->HidePopup({}, false);
    // Long enough for the hide tweens and another full delay, so a popup wrongly opened from the
    // empty queue would be visible by now.
    engine.Advance(2.0);
    EXPECT_EQ(popups->GetAllPopupQueue(), 0);
    EXPECT_FALSE(a->gameObject().activeSelf()) << "nothing left to open";
}

TEST_F(PopupLayer, SurvivesSceneLoadsWithItsPopups) {
    auto* settings = popups->ShowPopup<SettingPopup>();
    // The new scene is empty, so it cannot build a popup layer of its own; finding the same
    // pointer afterwards means the old one was carried over.
    engine.RegisterScene("Other", [](Engine&) {});
    engine.LoadScene("Other");
    engine.Advance(1.0 / 64);
    EXPECT_TRUE(Ref<SettingPopup>(settings).IsAlive());
    EXPECT_EQ(engine.FindObjectOfType<PopupUI>(), popups);
}

}  // namespace

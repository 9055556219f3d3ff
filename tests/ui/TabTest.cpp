// Tab sets: start-up, switching order, re-clicking the shown tab, direct ShowTab, hide event.
#include <gtest/gtest.h>

#include "game/ui/TabGameController.h"
#include "game/ui/TabManagerController.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

// Logs "<tab>:show" / "<tab>:hide" from overridden operations.
class LoggingTab : public TabGameController {
public:
    // Borrowed from the fixture; it must be set before the first show or hide, as both write
    // through it.
    std::vector<std::string>* log = nullptr;
    void ShowTab() override {
        // Tested before the base call, after which the tab counts as shown. A repeated show is
        // therefore not logged.
        if (!IsShowTab()) log->push_back(name() + ":show");
        TabGameController::ShowTab();
    }
    void HideTab() override {
        // Logged without a check, so a needless hide of a hidden tab would appear in the log and
        // fail the order tests.
        log->push_back(name() + ":hide");
        TabGameController::HideTab();
    }
};

class Tabs : public UiFixture {
protected:
    Tabs() {
        GameObject& canvas = MakeCanvas("Canvas");
        for (int i = 0; i < 3; ++i) {
            std::string n = "Tab" + std::to_string(i);
            // Tab centres land at x 560, 960 and 1360, the points Click taps.
            GameObject& g = MakeImage(n.c_str(), canvas, {-400.f + 400 * i, 0}, {200, 100}).gameObject();
            auto& tab = g.AddComponent<LoggingTab>();
            tab.log = &log;
            // Content and mode are plain rects without an image, so they give the raycast nothing
            // to hit although they lie over Tab1.
            GameObject& content = MakeRect("Content", canvas, {}, {10, 10});
            GameObject& mode = MakeRect("Mode", canvas, {}, {10, 10});
            tab.tabContent.push_back(&content);
            tab.modeGame = &mode;
            tab.tabOn = &on;
            tab.tabOff = &off;
            tabs.push_back(&tab);
        }
        // The two sprites differ in size, so the icon's size also tells which one was applied. The
        // tabs hold only their addresses, so filling them in here is early enough.
        on.rect = {0, 0, 80, 40};
        off.rect = {0, 0, 60, 30};
        manager = &engine.CreateObject({.name = "Tabs"}).AddComponent<TabManagerController>();
        for (auto* t : tabs) manager->tabControllers.emplace_back(t);
        // The middle tab, which leaves one tab before it and one after it for the order tests.
        manager->defaultTab = 1;
    }
    // The first frame starts the manager. Tests that change defaultTab or the effects do so before
    // this call.
    void Start() { engine.Frame(kFrame); }
    void Click(int i) {
        Tap({560.f + 400 * i, 540});
        engine.Advance(0.3, kFrame);  // past the button lock
    }
    std::vector<LoggingTab*> tabs;
    TabManagerController* manager;
    Sprite on, off;
    std::vector<std::string> log;
};

TEST_F(Tabs, StartShowsTheDefaultTabOnly) {
    Start();
    EXPECT_EQ(log, std::vector<std::string>{"Tab1:show"});
    EXPECT_TRUE(tabs[1]->IsShowTab());
    EXPECT_TRUE(tabs[1]->tabContent[0]->activeSelf());
    EXPECT_TRUE(tabs[1]->modeGame->activeSelf());
    EXPECT_EQ(tabs[1]->IconTab()->sprite, &on);
    EXPECT_EQ(tabs[1]->IconTab()->transform().size(), (Vec2{80, 40}));
}

TEST_F(Tabs, ClickingAnEarlierTabShowsItBeforeHidingTheOld) {
    Start();
    log.clear();
    Click(0);
    // The changes follow list order, not hide-then-show. From 1 to 0 the show comes first; from 0
    // to 2 the hide does, and Tab1, already hidden, logs nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"Tab0:show", "Tab1:hide"}));
    EXPECT_FALSE(tabs[1]->tabContent[0]->activeSelf());
    EXPECT_FALSE(tabs[1]->modeGame->activeSelf());
    EXPECT_EQ(tabs[1]->IconTab()->sprite, &off);
    log.clear();
    Click(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Tab0:hide", "Tab2:show"}));
}

TEST_F(Tabs, ClickingTheShownTabChangesNothing) {
    Start();
    log.clear();
    Click(1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(tabs[1]->IsShowTab());
    EXPECT_FALSE(tabs[0]->IsShowTab());
}

TEST_F(Tabs, DirectShowTabDoesNotHideOthers) {
    Start();
    // Goes past the manager, which is what hides the other tabs on a click.
    tabs[2]->ShowTab();
    EXPECT_TRUE(tabs[1]->IsShowTab());
    EXPECT_TRUE(tabs[2]->IsShowTab());
}

TEST_F(Tabs, SetShowTabIgnoresItsIndex) {
    Start();
    Click(0);
    // Tab 0 is shown and 2 is asked for, but tab 1, the defaultTab, ends up shown.
    manager->ShowTab(2);
    EXPECT_TRUE(tabs[1]->IsShowTab());
    EXPECT_FALSE(tabs[0]->IsShowTab());
    EXPECT_FALSE(tabs[2]->IsShowTab());
}

TEST_F(Tabs, HideFiresItsEventOnceAfterContentAndIcon) {
    Start();
    int fired = 0;
    struct Probe {
        const Sprite* off;
        int* fired;
        // Runs inside the hide, so these checks see the state at the moment of the event and not
        // after the click.
        void OnHide(TabController* tab) {
            ++*fired;
            EXPECT_FALSE(tab->tabContent[0]->activeSelf());
            EXPECT_EQ(tab->IconTab()->sprite, off);
        }
    } probe{&off, &fired};
    tabs[1]->onHideEvent.AddListener(&probe, &Probe::OnHide);
    Click(0);
    // Also guards the checks in OnHide, which would pass unnoticed if the event never fired.
    EXPECT_EQ(fired, 1);
}

// Counts the button's Show/Hide calls.
class CountingEffect : public Component, public IEffect {
public:
    ButtonEffectType type = ButtonEffectType::Click;
    int shows = 0, hides = 0;
    ButtonEffectType EffectType() const override { return type; }
    void Show(void*) override { ++shows; }
    void Hide(void*) override { ++hides; }
};

TEST_F(Tabs, TheSelectEffectOutlivesTheReleaseAndGoesWithTheHide) {
    auto& click = tabs[0]->gameObject().AddComponent<CountingEffect>();
    auto& select = tabs[0]->gameObject().AddComponent<CountingEffect>();
    select.type = ButtonEffectType::Select;
    // One effect of each type on the same tab shows which of them a release or a hide reaches.
    tabs[0]->_effects = {Ref<Component>(&click), Ref<Component>(&select)};
    Start();
    Click(0);
    EXPECT_EQ(select.shows, 1);
    EXPECT_EQ(select.hides, 0) << "the release hides only the Click effects";
    EXPECT_EQ(click.hides, 1);
    Click(1);  // tab 0 is hidden
    EXPECT_EQ(select.hides, 1);
    // Still 1 from the release: hiding the tab hides the Select effect but not the Click effect
    // again.
    EXPECT_EQ(click.hides, 1);
}

TEST_F(Tabs, DefaultOutsideTheListShowsNothingAndClicksStillWork) {
    // Beyond the three tabs, and set before Start because the default is applied there.
    manager->defaultTab = 7;
    Start();
    for (auto* t : tabs) EXPECT_FALSE(t->IsShowTab());
    Click(2);
    EXPECT_TRUE(tabs[2]->IsShowTab());
}

}  // namespace
}  // namespace grooble::testing

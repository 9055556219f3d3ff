// The local ad client end to end: the facade, the handler and the full-screen ad break, driven
// by simulated time in each of the modes settings.json can choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEvent.h"
#include "engine/setup/Subsystems.h"
#include "game/services/AdBreakView.h"
#include "game/services/MaxAdsManager.h"
#include "game/ui/UIButton.h"

namespace {

using namespace grooble;

// Wires the real manager to the local ad client inside one engine and counts the callbacks the
// game would get. Time passes only through engine.Advance(), so each test sets its own timeline.
class LocalAds : public ::testing::Test {
protected:
    // The settings go in before the client and the manager are made, so both start with the chosen
    // mode. The closing second covers the 0.5 second load, so on return the first load has been
    // answered, by an ad or by a failure.
    void Boot(const char* mode) {
        auto& settings = Settings::Of(engine);
        settings.Set("adLocalMode", mode);
        settings.Set("adLocalLoadSeconds", 0.5);
        settings.Set("adLocalBreakSeconds", 4.0);
        settings.Set("adRewardedUnitId", "0123456789abcdef");
        settings.Set("adSdkKey", std::string(86, 'k'));
        auto local = std::make_unique<LocalAdMediation>(engine);
        // Kept as a plain pointer for the checks; the services take ownership in the next line.
        client = local.get();
        Services::Of(engine).SetAdMediation(std::move(local));
        ads = &engine.CreateObject({.name = "Ads"}).AddComponent<MaxAdsManager>();
        engine.Advance(1.0);  // start, initialise, first load
    }
    void Request() {
        ads->OnShowRewardAds([this] { ++rewards; }, [this] { ++closes; }, "reward_ads");
    }
    // Calls the button's handlers directly in the order of a real press: down, up, click. No
    // raycast is involved, so this tests the button's own state, not whether something covers it.
    void Press(const char* path) {
        GameObject* g = engine.FindByPath(path);
        ASSERT_NE(g, nullptr) << path;
        PointerEventData e;
        g->GetComponent<UIButton>()->OnPointerDown(e);
        g->GetComponent<UIButton>()->OnPointerUp(e);
        g->GetComponent<UIButton>()->OnPointerClick(e);
    }
    AdBreakView* View() { return engine.FindObjectOfType<AdBreakView>(); }

    // Declared first and so destroyed last: client and ads point at objects the engine keeps. The
    // log capture already exists when Boot() runs, so messages from the first load are caught too.
    StandardEngine engine;
    LocalAdMediation* client = nullptr;
    MaxAdsManager* ads = nullptr;
    int rewards = 0, closes = 0;
    LogCapture log;
};

// Follows a 4 second break: a press at 2.0 does nothing, the reward comes by 4.1 while the ad
// stays open, and only the next press closes it and runs the close callback.
TEST_F(LocalAds, FillShowsTheBreakRewardsAtTheEndAndClosesOnlyThen) {
    Boot("fill");
    ASSERT_TRUE(log.Contains("Rewarded ad loaded"));
    Request();
    ASSERT_TRUE(client->IsShowing());
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(View()->isOpen());
    engine.Advance(2.0);
    Press("AdBreak/Screen/Close");  // not yet: the countdown runs
    EXPECT_TRUE(client->IsShowing());
    EXPECT_EQ(rewards, 0);
    engine.Advance(2.1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(View()->txtCountdown->text, "Reward granted! Close the ad");
    engine.Advance(0.3);  // past the button's 0.25 s lock
    Press("AdBreak/Screen/Close");
    EXPECT_FALSE(client->IsShowing());
    EXPECT_FALSE(View()->isOpen());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(log.Contains("Rewarded ad displayed"));
    EXPECT_TRUE(log.Contains("Rewarded ad revenue paid"));
    engine.Advance(1.0);
    EXPECT_TRUE(client->IsRewardedAdReady("0123456789abcdef")) << "a new ad loads after the close";
}

// Nothing is pressed here: in this mode the break ends by itself within the 5 seconds, and the
// close callback still runs although no reward was given.
TEST_F(LocalAds, CloseEarlyGivesNoReward) {
    Boot("close_early");
    Request();
    engine.Advance(5.0);
    EXPECT_FALSE(client->IsShowing());
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(closes, 1);
}

// The first load fails at about 0.5 s, so Boot() ends at 1.0 with one attempt counted. The retry
// comes at about 2.5 and fails at about 3.0, so the count is 2 when the clock stands at 3.5.
TEST_F(LocalAds, FailToLoadRetriesWithTheGrowingDelay) {
    Boot("fail_to_load");
    ASSERT_NE(ads->rewardAds, nullptr);
    EXPECT_EQ(ads->rewardAds->rewardedRetryAttempt, 1);
    engine.Advance(2.5);  // the 2 s retry, then 0.5 s to fail again
    EXPECT_EQ(ads->rewardAds->rewardedRetryAttempt, 2);
    Request();
    EXPECT_TRUE(log.Contains("ads is not ready"));
    // The sum is zero only if neither callback ran: a request without a ready ad is logged and
    // otherwise dropped.
    EXPECT_EQ(rewards + closes, 0);
}

// A failed display runs neither callback, but it does start a new load, which has its 0.5 seconds
// well within the second that follows.
TEST_F(LocalAds, FailToDisplayLogsTheCodeAndReloads) {
    Boot("fail_to_display");
    Request();
    engine.Advance(0.1);
    EXPECT_TRUE(log.Contains("Rewarded ad failed to display with error code: AdDisplayFailed"));
    EXPECT_FALSE(client->IsShowing());
    engine.Advance(1.0);
    EXPECT_TRUE(client->IsRewardedAdReady("0123456789abcdef"));
    EXPECT_EQ(rewards + closes, 0);
}

// A mode that is not recognised is reported by name and then behaves like fill, so the request
// still shows an ad.
TEST_F(LocalAds, UnknownModeIsNamedAndFills) {
    Boot("sometimes");
    Request();
    EXPECT_TRUE(log.Contains("settings.json: adLocalMode: unknown mode \"sometimes\""));
    EXPECT_TRUE(client->IsShowing());
}

// Uses the client alone, with no manager and no view, so nobody can press Close. The break must
// still end, and in order: the reward first, then hidden.
TEST(LocalAdsHeadless, WithoutAViewTheBreakClosesItselfAfterTheReward) {
    StandardEngine engine;
    // Even with no load time the answer waits for the next frame, so a caller is not called back
    // while still inside LoadRewardedAd().
    Settings::Of(engine).Set("adLocalLoadSeconds", 0.0);
    Settings::Of(engine).Set("adLocalBreakSeconds", 1.0);
    LocalAdMediation client(engine);
    std::vector<std::string> seen;
    RewardedAdListener l;
    l.onLoaded = [&](const std::string&, const AdInfo&) { seen.push_back("loaded"); };
    l.onReceivedReward = [&](const std::string&, const AdReward&, const AdInfo&) { seen.push_back("reward"); };
    l.onHidden = [&](const std::string&, const AdInfo&) { seen.push_back("hidden"); };
    client.SubscribeRewarded(l);
    client.LoadRewardedAd("u");
    EXPECT_TRUE(seen.empty()) << "answers come from the frame, not from inside the call";
    engine.Advance(0.1);
    client.ShowRewardedAd("u", "p");
    engine.Advance(1.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "reward", "hidden"}));
}

}  // namespace

namespace {

// Turns an object's local rect into screen pixels by way of two opposite corners; min and abs keep
// the size positive if the matrix flips an axis.
Rect ScreenRect(GameObject& g) {
    const Rect r = g.transform().rect();
    const Vec2 a = g.transform().WorldMatrix().Apply({r.x, r.y});
    const Vec2 b = g.transform().WorldMatrix().Apply({r.x + r.width, r.y + r.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}
// Edges that only touch do not count as an overlap, as the comparisons are strict.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

struct AdScreenCase {
    const char* name;
    int width, height;
};
// Adds the screen size to the LocalAds fixture. WithParamInterface is used because LocalAds
// already derives from Test, and TestWithParam would bring in a second Test base.
class AdBreakLayout : public LocalAds, public ::testing::WithParamInterface<AdScreenCase> {};

TEST_P(AdBreakLayout, CornersStayOnScreenApartFromTheCardAndNothingShowsThrough) {
    // The size is set before Boot(), so the ad break is created and laid out on the screen under
    // test.
    engine.screen().width = GetParam().width;
    engine.screen().height = GetParam().height;
    Boot("fill");
    Request();
    engine.Advance(1.0 / 64);
    // The hits are thrown away, but the call must come before any rect is measured: until the
    // scaler has run, the rects would not be in this screen's pixels.
    std::vector<RaycastResult> ignored;  // a scene walk applies the canvas scaler
    EventSystem::Of(engine).RaycastAll({0, 0}, ignored);
    const char* parts[] = {"Sponsored", "Close", "Card", "Countdown"};
    std::vector<Rect> rects;
    for (const char* part : parts) {
        GameObject* g = engine.FindByPath(std::string("AdBreak/Screen/") + part);
        ASSERT_NE(g, nullptr) << part;
        const Rect r = ScreenRect(*g);
        EXPECT_GE(r.x, 0) << part;
        EXPECT_GE(r.y, 0) << part;
        EXPECT_LE(r.xMax(), float(GetParam().width)) << part;
        EXPECT_LE(r.yMax(), float(GetParam().height)) << part;
        rects.push_back(r);
    }
    // Starting j at i + 1 compares each pair once and no part with itself: six pairs for the four
    // parts.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(Overlap(rects[i], rects[j])) << parts[i] << " / " << parts[j];
    EXPECT_EQ(engine.FindByPath("AdBreak/Screen")->GetComponent<Image>()->color.a, 1.0f)
        << "opaque: the game's buttons stay hidden";
}
// The phone is smaller in both directions, so it tests the layout scaled down, where the others
// differ only in width.
INSTANTIATE_TEST_SUITE_P(Screens, AdBreakLayout,
                         ::testing::Values(AdScreenCase{"FourByThree", 1440, 1080}, AdScreenCase{"Wide", 1920, 1080},
                                           AdScreenCase{"UltraWide", 2520, 1080}, AdScreenCase{"Phone", 844, 390}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks that the look and the behaviour change together: while the countdown runs the button is
// faint, refuses clicks and shows the seconds; afterwards it is opaque, clickable and without the
// number.
TEST_F(LocalAds, TheCloseButtonLooksAndActsPressableOnlyOnceItWorks) {
    Boot("fill");
    Request();
    engine.Advance(1.2);
    AdBreakView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->btnClose->CanClick()) << "no press effect during the countdown";
    EXPECT_LT(view->imgClose->color.a, 0.5f);
    ASSERT_TRUE(view->txtCloseWait && view->txtCloseWait->gameObject().activeInHierarchy());
    const std::string left = view->txtCloseWait->text;
    // After 1.2 of the 4 seconds 2.8 remain, which rounds up to 3; 4 is accepted as well, so the
    // test does not hang on the exact frame the countdown began.
    EXPECT_TRUE(left == "3" || left == "4") << "the seconds left on it: " << left;
    // Brings the total to 4.2 seconds, just past the end of the 4 second break.
    engine.Advance(3.0);
    EXPECT_TRUE(view->btnClose->CanClick());
    EXPECT_EQ(view->imgClose->color.a, 1.0f);
    EXPECT_FALSE(view->txtCloseWait->gameObject().activeInHierarchy());
}

}  // namespace

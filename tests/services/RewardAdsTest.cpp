/*
 * Checks rewarded ads from the ad client's notifications up to the callbacks, the log and
 * analytics. The tests drive a recording client through its Fire calls, then read what it
 * recorded, such as loads and shows. The handler is first tested alone, with a scheduler that
 * stores retries instead of running them; the facade tests then take the same path through a
 * component in an engine, where Advance makes time pass. There the client must report itself
 * initialised before a load can count, because the handler is created at that moment. The last
 * tests cover the partner's start-up under a comma decimal format and the shipped settings.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/setup/Subsystems.h"
#include "game/services/MaxAdsManager.h"
#include "game/services/MediationPartner.h"
#include "game/services/RewardAds.h"

namespace {

using namespace grooble;

// ---- the handler alone, with a recording client and a recording scheduler

class RewardAdsHandler : public ::testing::Test {
protected:
    // The callbacks and the scheduler write to members declared after ads, so Init is called in
    // the body, when the counters, the lists and the log capture already exist.
    RewardAdsHandler()
        : ads([this] { ++rewards; }, "0123456789abcdef", [this] { ++dismissals; }, client,
              [this](double s, std::function<void()> fn) {
                  // Nothing here runs fn. A retry waits in pending until a test calls it, and
                  // entry i of delays belongs to entry i of pending.
                  delays.push_back(s);
                  pending.push_back(std::move(fn));
              }) {
        ads.Init();
    }
    // The client is declared before ads because the constructor of ads takes it; members are built
    // in declaration order and destroyed in reverse.
    RecordingAdMediation client;
    RewardAds ads;
    int rewards = 0, dismissals = 0;
    std::vector<double> delays;
    std::vector<std::function<void()>> pending;
    LogCapture log;
};

TEST_F(RewardAdsHandler, InitSubscribesAndStartsOneLoad) {
    EXPECT_EQ(client.subscribers.RewardedCount(), 1u);
    EXPECT_EQ(client.loads, std::vector<std::string>{"0123456789abcdef"});
}

TEST_F(RewardAdsHandler, RetryDelaysDoubleUpTo64AndRestartAfterALoad) {
    // Eight failures with no load between them. The sixth delay reaches 64; the seventh would
    // double to 128 but is held at 64, and so is the eighth.
    for (int i = 0; i < 8; ++i) client.FireLoadFailed();
    EXPECT_EQ(delays, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64}));
    EXPECT_EQ(client.loads.size(), 1u) << "a failure reloads only when its delay has passed";
    // Calling the first stored retry stands for its delay having passed, and this call is what
    // starts the second load.
    pending.front()();
    EXPECT_EQ(client.loads.size(), 2u);
    // A finished load starts the doubling over, so the failure after it waits 2 again instead of
    // 64.
    client.FireLoaded();
    EXPECT_TRUE(log.Contains("Rewarded ad loaded"));
    client.FireLoadFailed();
    EXPECT_EQ(delays.back(), 2);
}

// Both events reload directly and leave the scheduler unused. Loads go from 1, started by Init, to
// 2 after the display failure and to 3 after the close.
TEST_F(RewardAdsHandler, DisplayFailureAndDismissalReloadAtOnceWithoutDelay) {
    client.FireDisplayFailed(AdErrorCode::AdDisplayFailed);
    EXPECT_TRUE(log.Contains("Rewarded ad failed to display with error code: AdDisplayFailed"));
    EXPECT_EQ(client.loads.size(), 2u);
    client.FireHidden();
    EXPECT_EQ(client.loads.size(), 3u);
    EXPECT_TRUE(delays.empty());
    EXPECT_EQ(rewards, 0) << "no reward without the reward notification";
    EXPECT_EQ(dismissals, 1);
}

TEST_F(RewardAdsHandler, ShowsOnlyWhenReady) {
    // A request before the first load has finished is dropped with a log line. It is not queued:
    // the later load shows nothing until ShowRewardedAd is called again.
    ads.ShowRewardedAd("reward_ads");
    EXPECT_TRUE(client.shows.empty());
    EXPECT_TRUE(log.Contains("ads is not ready"));
    client.FireLoaded();
    ads.ShowRewardedAd("reward_ads");
    ASSERT_EQ(client.shows.size(), 1u);
    EXPECT_EQ(client.shows[0].second, "reward_ads");
}

TEST_F(RewardAdsHandler, LogsEveryNotification) {
    client.FireDisplayed();
    client.FireClicked();
    client.FireReward();
    client.FireRevenuePaid({});
    for (const char* line :
         {"Rewarded ad displayed", "Rewarded ad clicked", "Rewarded ad received reward", "Rewarded ad revenue paid"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // Four notifications were fired, but just the reward one may reach the reward callback, so the
    // count is 1.
    EXPECT_EQ(rewards, 1);
}

// ---- the facade in an engine

class AdsFacade : public ::testing::Test {
protected:
    // The client and both settings are in place before the component is added and its first frame
    // runs, because the start-up reads them. The raw client pointer is taken before the move,
    // which leaves fake empty; from then on the engine's services own the object.
    AdsFacade() {
        auto fake = std::make_unique<RecordingAdMediation>();
        client = fake.get();
        Services::Of(engine).SetAdMediation(std::move(fake));
        Settings::Of(engine).Set("adSdkKey", std::string(86, 'K'));
        Settings::Of(engine).Set("adRewardedUnitId", "0123456789abcdef");
        ads = &engine.CreateObject({.name = "Ads"}).AddComponent<MaxAdsManager>();
        engine.Advance(1.0 / 64);
    }
    // The order matters: the handler does not exist until the client is initialised, so a load
    // reported earlier would find no listener.
    void Ready() {
        client->FireInitialized();
        client->FireLoaded();
    }
    StandardEngine engine;
    RecordingAdMediation* client = nullptr;
    MaxAdsManager* ads = nullptr;
    LogCapture log;
};

TEST_F(AdsFacade, StartsTheClientWithTheSettingsAndCreatesTheHandlerOnlyWhenInitialised) {
    EXPECT_EQ(client->sdkKey, std::string(86, 'K'));
    EXPECT_EQ(client->initializeCalls, 1);
    EXPECT_EQ(ads->idReward, "0123456789abcdef");
    EXPECT_EQ(ads->rewardAds, nullptr);
    int rewards = 0;
    // The request comes before the handler exists. It must be answered with the log line alone,
    // and the initialisation that follows must not run its reward callback.
    ads->OnShowRewardAds([&] { ++rewards; }, nullptr, "reward_ads");
    EXPECT_TRUE(log.Contains("ads is not ready"));
    client->FireInitialized();
    ASSERT_NE(ads->rewardAds, nullptr);
    EXPECT_EQ(client->loads.size(), 1u);
    EXPECT_EQ(rewards, 0);
}

// A second manager is started in the same engine after the settings have been changed. The unit id
// has the right length of 16, so it is the upper-case letters that make it wrong.
TEST_F(AdsFacade, WrongLengthSettingsAreNamedInTheLog) {
    Settings::Of(engine).Set("adSdkKey", "short");
    Settings::Of(engine).Set("adRewardedUnitId", "0123456789ABCDEF");
    engine.CreateObject({.name = "Ads2"}).AddComponent<MaxAdsManager>();
    engine.Advance(1.0 / 64);
    EXPECT_TRUE(log.Contains("settings.json: adSdkKey must be 86 letters, digits or underscores"));
    EXPECT_TRUE(log.Contains("settings.json: adRewardedUnitId must be 16 lowercase hexadecimal characters"));
}

TEST_F(AdsFacade, CallbacksRunOnlyForTheEarnedRewardAndTheClose) {
    Ready();
    int rewards = 0, closes = 0;
    ads->OnShowRewardAds([&] { ++rewards; }, [&] { ++closes; }, "reward_ads");
    ASSERT_EQ(client->shows.size(), 1u);
    client->FireDisplayed();
    EXPECT_EQ(rewards + closes, 0);
    client->FireHidden();  // the close may come before the reward
    client->FireReward();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 1);
    // One load came from the initialisation and one from the close; the reward that follows adds
    // none.
    EXPECT_EQ(client->loads.size(), 2u) << "the close starts a new load at once";
}

TEST_F(AdsFacade, ClosedWithoutRewardRunsOnlyTheDismissal) {
    Ready();
    int rewards = 0, closes = 0;
    ads->OnShowRewardAds([&] { ++rewards; }, [&] { ++closes; }, "unlock_part");
    client->FireHidden();
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(closes, 1);
}

// The facade keeps one pair of callbacks, not a queue. The second request replaces the first pair
// while that ad is still open, so a single reward runs the second callback alone.
TEST_F(AdsFacade, TheLatestRequestsCallbacksRun) {
    Ready();
    int first = 0, second = 0;
    ads->OnShowRewardAds([&] { ++first; }, nullptr, "reward_ads");
    ads->OnShowRewardAds([&] { ++second; }, nullptr, "reward_ads");
    client->FireReward();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsFacade, NotReadyRequestRunsNothingButStillReplacesTheCallbacks) {
    Ready();
    int first = 0;
    ads->OnShowRewardAds([&] { ++first; }, nullptr, "reward_ads");
    // Closing uses up the ad, and no FireLoaded follows, so the next request finds nothing to
    // show.
    client->FireHidden();  // consumed; loading again
    ads->OnShowRewardAds(nullptr, nullptr, "reward_ads");
    EXPECT_EQ(log.Count("ads is not ready"), 1u);
    // The late reward now meets the null callbacks of the refused request. It must neither call a
    // null function nor fall back to the first request's callback.
    client->FireReward();
    EXPECT_EQ(first, 0);
}

TEST_F(AdsFacade, ALoadFailureReloadsAfterTwoSecondsOfRealTime) {
    Ready();
    client->FireLoadFailed();
    // Counted after the failure, so the baseline would include a reload made at once and the
    // checks below see just the delayed one.
    const size_t loads = client->loads.size();
    engine.SetTimeScale(0);  // the retry ignores the game's time scale
    // The first retry is due after 2 seconds: 1.9 is still too early, and another 0.2 makes 2.1.
    engine.Advance(1.9);
    EXPECT_EQ(client->loads.size(), loads);
    engine.Advance(0.2);
    EXPECT_EQ(client->loads.size(), loads + 1);
}

TEST_F(AdsFacade, APaidImpressionIsLoggedThenReportedAsAdImpression) {
    auto rec = std::make_unique<RecordingAnalytics>();
    RecordingAnalytics* analytics = rec.get();
    Services::Of(engine).SetAnalytics(std::move(rec));
    Settings::Of(engine).Set("adPlatformName", "Mediation");
    std::vector<std::string> hooked;
    ads->onRevenuePaid = [&](const AdInfo& i) {
        // The suffix tells whether analytics already held the event when the hook ran, so
        // "Net:after" proves that the report comes before the hook.
        hooked.push_back(i.networkName + (analytics->events.empty() ? ":before" : ":after"));
    };
    Ready();
    AdInfo info;
    info.adUnitIdentifier = "0123456789abcdef";
    info.networkName = "Net";
    info.placement = "reward_ads";
    info.revenue = 0.0125;
    client->FireRevenuePaid(info);
    EXPECT_TRUE(log.Contains("Rewarded ad revenue paid"));
    ASSERT_EQ(analytics->events.size(), 1u);
    const AnalyticsEvent& e = analytics->events[0];
    EXPECT_EQ(e.name, "ad_impression");
    // The vectors are compared in order, so the sequence of the parameters is fixed as well as
    // their values. The revenue stays a number, and the placement is not sent.
    EXPECT_EQ(e.parameters, (std::vector<AnalyticsParameter>{{"ad_platform", std::string("Mediation")},
                                                             {"ad_source", std::string("Net")},
                                                             {"ad_unit_name", std::string("0123456789abcdef")},
                                                             {"ad_format", std::string("REWARDED")},
                                                             {"value", 0.0125},
                                                             {"currency", std::string("USD")}}));
    EXPECT_EQ(hooked, std::vector<std::string>{"Net:after"});
}

TEST_F(AdsFacade, SurvivesSceneLoads) {
    engine.RegisterScene("Other", [](Engine&) {});
    engine.LoadScene("Other");
    engine.Advance(1.0 / 64);
    // Comparing the pointers shows that the same component lived on, not that a new one took its
    // place.
    EXPECT_EQ(engine.FindObjectOfType<MaxAdsManager>(), ads);
}

// ---- partner start-up and the number culture

// A numeric punctuation that writes "," as decimal separator, like many phone languages.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(MediationPartnerStartUp, SetsTheInvariantCultureAndStartsThePartner) {
    // The global locale belongs to the whole process, so the old one is kept for the end of the
    // test. The new locale owns the facet and deletes it.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    {
        // Proves that the comma is in force; without this the checks below could pass with nothing
        // having been changed. A stream takes the global locale when it is built, hence a new
        // stream for each check.
        std::ostringstream before;
        before << 0.5;
        ASSERT_EQ(before.str(), "0,5");
    }
    StandardEngine engine;
    auto fake = std::make_unique<RecordingPartnerAdNetwork>();
    auto* partner = fake.get();
    Services::Of(engine).SetPartnerAdNetwork(std::move(fake));
    Settings::Of(engine).Set("adPartnerAppId", "local-partner-app");
    Settings::Of(engine).Set("appDisplayName", "Grooble Mix");
    LogCapture log;
    engine.CreateObject({.name = "Partner"}).AddComponent<MediationPartner>();

    // No frame has run since AddComponent, so the number format must be set while the component is
    // being added.
    std::ostringstream after;
    after << 0.5;
    EXPECT_EQ(after.str(), "0.5");
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.2f", 1.25);
    EXPECT_STREQ(buffer, "1.25");

    ASSERT_EQ(partner->configs.size(), 1u);
    EXPECT_EQ(partner->configs[0].appId, "local-partner-app");
    EXPECT_TRUE(partner->configs[0].debugLogging);
    EXPECT_EQ(partner->configs[0].userData,
              (std::vector<std::pair<std::string, std::string>>{{"app_name", "Grooble Mix"}}));
    partner->FireInitFinished(false, 7, "no network");
    EXPECT_TRUE(log.Contains("result = False, error code = 7, message = no network"));
    // Puts the former locale back, so that tests run later in this process do not inherit the one
    // set here.
    std::locale::global(saved);
}

}  // namespace

namespace {

// Applies the shape checks to the settings file in the source tree, so a malformed identifier or
// an unknown mode word fails here and not first at run time.
TEST(ShippedSettings, CarryAdIdentifiersOfTheRightShape) {
    grooble::StandardEngine engine;
    auto& settings = grooble::Settings::Of(engine);
    ASSERT_TRUE(settings.LoadFile(std::string(GROOBLE_SOURCE_DIR) + "/apps/common/settings.json"));
    EXPECT_TRUE(MaxAdsManager::IsValidSdkKey(settings.GetString("adSdkKey")));
    EXPECT_TRUE(MaxAdsManager::IsValidAdUnitId(settings.GetString("adRewardedUnitId")));
    EXPECT_FALSE(settings.GetString("adPartnerAppId").empty());
    EXPECT_TRUE(grooble::LocalAdMediation::ParseMode(settings.GetString("adLocalMode")).has_value());
}

}  // namespace

/*
 * Drives one rewarded ad unit through a loop of load, show and reload, steered by the mediation
 * client's notifications. Init subscribes and starts the first load; from then on a failed load, a
 * failed display or a dismissal leads back to OnLoadedAd. rewardedRetryAttempt is the state behind
 * the growing delay: failed loads raise it and a successful load clears it. Reward and dismissal
 * reach the owner through separate callbacks.
 */
#include "game/services/RewardAds.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"

using grooble::Log;

RewardAds::RewardAds(std::function<void()> rewardedCallBack_, std::string adUnitId,
                     std::function<void()> rewardedDismissedCall, grooble::IAdMediation& client, Scheduler schedule)
    : rewardedCallBack(std::move(rewardedCallBack_)),
      rewardedDismissedCallBack(std::move(rewardedDismissedCall)),
      rewardedAdUnitId(std::move(adUnitId)),
      client_(client),
      schedule_(std::move(schedule)) {}

// The subscribed handlers capture this, so they must be gone before the object is; 0 means Init
// never subscribed.
RewardAds::~RewardAds() {
    if (subscription_) client_.Unsubscribe(subscription_);
}

void RewardAds::Init() {
    // A repeated Init starts another load but does not subscribe again, which would run the
    // callbacks twice per event.
    if (!subscription_) {
        grooble::RewardedAdListener l;
        l.onLoaded = [this](const std::string& u, const grooble::AdInfo& i) { OnLoadedEvent(u, i); };
        l.onLoadFailed = [this](const std::string& u, const grooble::AdErrorInfo& e) { OnFailedEvent(u, e); };
        l.onDisplayFailed = [this](const std::string& u, const grooble::AdErrorInfo& e, const grooble::AdInfo& i) {
            OnFailedToDisplayEvent(u, e, i);
        };
        l.onDisplayed = [this](const std::string& u, const grooble::AdInfo& i) { OnDisplayedEvent(u, i); };
        l.onClicked = [this](const std::string& u, const grooble::AdInfo& i) { OnClickedEvent(u, i); };
        l.onHidden = [this](const std::string& u, const grooble::AdInfo& i) { OnDismissedEvent(u, i); };
        l.onReceivedReward = [this](const std::string& u, const grooble::AdReward& r, const grooble::AdInfo& i) {
            OnReceivedRewardEvent(u, r, i);
        };
        l.onRevenuePaid = [this](const std::string& u, const grooble::AdInfo& i) { OnRevenuePaidEvent(u, i); };
        subscription_ = client_.SubscribeRewarded(std::move(l));
    }
    OnLoadedAd();
}

void RewardAds::OnLoadedAd() { client_.LoadRewardedAd(rewardedAdUnitId); }

void RewardAds::ShowRewardedAd(const std::string& placement) {
    if (client_.IsRewardedAdReady(rewardedAdUnitId)) {
        client_.ShowRewardedAd(rewardedAdUnitId, placement);
    } else {
        // Neither callback runs on this path and no load is started here, so the caller learns
        // nothing beyond the log.
        Log::Info("ads is not ready");
    }
}

// Attempt 1 gives 2, attempt 3 gives 8, and 6 or more gives 64; the lower clamp turns 0 or less
// into 1 second.
double RewardAds::RetryDelaySeconds(int32_t attempt) { return std::pow(2.0, std::clamp(attempt, 0, 6)); }

void RewardAds::OnLoadedEvent(const std::string&, const grooble::AdInfo&) {
    Log::Info("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

void RewardAds::OnFailedEvent(const std::string&, const grooble::AdErrorInfo&) {
    // Saturates instead of overflowing after 2^31 failures; the delay is capped at 64 s anyway.
    if (rewardedRetryAttempt < INT32_MAX) ++rewardedRetryAttempt;
    // The count was raised first, so the first failure after a successful load waits 2 seconds,
    // not 1.
    const double delay = RetryDelaySeconds(rewardedRetryAttempt);
    if (schedule_) schedule_(delay, [this] { OnLoadedAd(); });
}

void RewardAds::OnFailedToDisplayEvent(const std::string&, const grooble::AdErrorInfo& errorInfo,
                                       const grooble::AdInfo&) {
    Log::Error("Rewarded ad failed to display with error code: " +
               std::string(grooble::AdErrorCodeName(errorInfo.code)));
    // Reloads without a delay and leaves the retry count alone, which tracks failed loads only.
    OnLoadedAd();
}

void RewardAds::OnDisplayedEvent(const std::string&, const grooble::AdInfo&) { Log::Info("Rewarded ad displayed"); }

void RewardAds::OnClickedEvent(const std::string&, const grooble::AdInfo&) { Log::Info("Rewarded ad clicked"); }

void RewardAds::OnDismissedEvent(const std::string&, const grooble::AdInfo&) {
    Log::Info("Rewarded ad dismissed");
    // The dismissal callback runs before the reload and says nothing about a reward, which arrives
    // through its own event.
    if (rewardedDismissedCallBack) rewardedDismissedCallBack();
    OnLoadedAd();
}

void RewardAds::OnReceivedRewardEvent(const std::string&, const grooble::AdReward&, const grooble::AdInfo&) {
    Log::Info("Rewarded ad received reward");
    if (rewardedCallBack) rewardedCallBack();
}

void RewardAds::OnRevenuePaidEvent(const std::string&, const grooble::AdInfo& adInfo) {
    Log::Info("Rewarded ad revenue paid");
    if (onRevenuePaid) onRevenuePaid(adInfo);
}

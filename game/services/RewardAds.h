// The rewarded-ad handler: keeps one rewarded ad of one ad unit loaded, shows it on request,
// reloads after a load failure with a growing delay (2, 4, 8, 16, 32, 64, 64 ... seconds) and
// at once after a display failure or a close, and turns the mediation client's notifications
// into the facade's reward and dismissal callbacks. A plain object owned by MaxAdsManager;
// main thread only (the client delivers on the main thread).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/services/AdMediation.h"

class RewardAds {
public:
    // Runs `fn` once after `seconds`; the facade backs it with a routine on unscaled time.
    using Scheduler = std::function<void(double seconds, std::function<void()> fn)>;

    RewardAds(std::function<void()> rewardedCallBack, std::string adUnitId, std::function<void()> rewardedDismissedCall,
              grooble::IAdMediation& client, Scheduler schedule);
    ~RewardAds();
    RewardAds(const RewardAds&) = delete;
    RewardAds& operator=(const RewardAds&) = delete;

    // Subscribes the eight handlers, then starts the first load.
    void Init();
    void OnLoadedAd();
    void ShowRewardedAd(const std::string& placement);
    // Seconds before the reload after `attempt` consecutive load failures (attempt >= 1).
    static double RetryDelaySeconds(int32_t attempt);

    void OnLoadedEvent(const std::string& adUnitId, const grooble::AdInfo& adInfo);
    void OnFailedEvent(const std::string& adUnitId, const grooble::AdErrorInfo& errorInfo);
    void OnFailedToDisplayEvent(const std::string& adUnitId, const grooble::AdErrorInfo& errorInfo,
                                const grooble::AdInfo& adInfo);
    void OnDisplayedEvent(const std::string& adUnitId, const grooble::AdInfo& adInfo);
    void OnClickedEvent(const std::string& adUnitId, const grooble::AdInfo& adInfo);
    void OnDismissedEvent(const std::string& adUnitId, const grooble::AdInfo& adInfo);
    void OnReceivedRewardEvent(const std::string& adUnitId, const grooble::AdReward& reward,
                               const grooble::AdInfo& adInfo);
    void OnRevenuePaidEvent(const std::string& adUnitId, const grooble::AdInfo& adInfo);

    std::function<void()> rewardedCallBack;
    std::function<void()> rewardedDismissedCallBack;
    std::string rewardedAdUnitId;
    int32_t rewardedRetryAttempt = 0;
    // Where a paid impression's revenue is reported (the revenue pipeline plugs in here).
    std::function<void(const grooble::AdInfo&)> onRevenuePaid;

private:
    grooble::IAdMediation& client_;
    Scheduler schedule_;
    uint64_t subscription_ = 0;
};

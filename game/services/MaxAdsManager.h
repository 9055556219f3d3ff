// The ad facade: starts the ad mediation client with the SDK key, owns the rewarded-ad handler
// once the client reports it is initialised, and offers OnShowRewardAds to the palette and the
// part picker. The SDK key and the ad-unit id are settings ("adSdkKey": 86 letters, digits or
// underscores; "adRewardedUnitId": 16 lowercase hexadecimal characters). One scene component
// that survives scene loads, reached through SceneSingleton<MaxAdsManager>; main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/services/AdMediation.h"
#include "game/services/RewardAds.h"

class MaxAdsManager : public grooble::Component {
public:
    static constexpr const char* kSdkKeySetting = "adSdkKey";
    static constexpr const char* kRewardedUnitSetting = "adRewardedUnitId";
    static constexpr size_t kSdkKeyLength = 86;
    static constexpr size_t kAdUnitIdLength = 16;

    std::unique_ptr<RewardAds> rewardAds;  // absent until the client is initialised
    std::function<void()> onReceivedReward;
    std::function<void()> onDismissedReward;
    std::string idReward;
    std::string MaxSdkKey;
    // Every paid impression, after its three revenue reports (tests and tools listen here).
    std::function<void(const grooble::AdInfo&)> onRevenuePaid;
    std::string countryCode;  // from the client's configuration at initialisation; may be empty

    void OnShowRewardAds(std::function<void()> rewardCallBack, std::function<void()> onDismissedReward_,
                         const std::string& placement);
    void OnLoadAdsRewardAds();

    static bool IsValidSdkKey(std::string_view key);
    static bool IsValidAdUnitId(std::string_view id);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnSdkInitialized(const grooble::SdkConfiguration& config);
    void OnReceivedReward();
    void OnDismissedReward();
    grooble::Routine DelayedCall(double seconds, std::function<void()> fn);

    grooble::IAdMediation* client_ = nullptr;  // Services owns it for the engine's life
    uint64_t initSubscription_ = 0;
};

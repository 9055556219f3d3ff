// The ad mediation client as the game sees it: SDK start-up with an initialised notification,
// and one rewarded-ad channel (load, ready, show) whose notifications are process-wide. The host
// installs an implementation in Services (the local ad break of LocalAdMediation, or the
// recording fake in tests). Every notification is delivered on the main thread, from the
// engine's frame, never from inside a call. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace grooble {

enum class AdErrorCode {
    Unspecified,
    NoFill,
    AdLoadFailed,
    AdDisplayFailed,
    NetworkError,
    NetworkTimeout,
    NoNetwork,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
};
// The code's name as the client spells it ("NoFill", "AdDisplayFailed" ...).
std::string_view AdErrorCodeName(AdErrorCode code);

struct AdErrorInfo {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

// One ad impression as the client reports it.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat = "REWARDED";
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    double revenue = 0;  // US dollars
    std::string revenuePrecision;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

struct SdkConfiguration {
    bool isSuccessfullyInitialized = true;
    std::string countryCode;  // may be empty
};

// One handler per notification of the rewarded-ad channel; empty handlers are skipped.
struct RewardedAdListener {
    std::function<void(const std::string& adUnitId, const AdInfo&)> onLoaded;
    std::function<void(const std::string& adUnitId, const AdErrorInfo&)> onLoadFailed;
    std::function<void(const std::string& adUnitId, const AdErrorInfo&, const AdInfo&)> onDisplayFailed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onDisplayed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onClicked;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onHidden;
    std::function<void(const std::string& adUnitId, const AdReward&, const AdInfo&)> onReceivedReward;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onRevenuePaid;
};

class IAdMediation {
public:
    virtual ~IAdMediation() = default;
    // Subscriptions return a token for Unsubscribe (0 is never a token).
    virtual uint64_t SubscribeInitialized(std::function<void(const SdkConfiguration&)> handler) = 0;
    virtual uint64_t SubscribeRewarded(RewardedAdListener listener) = 0;
    virtual void Unsubscribe(uint64_t token) = 0;
    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    // Completion comes through the initialised notification.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    // Answers later with the loaded or the load-failed notification.
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    // True only when a loaded ad can be shown now.
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) = 0;
};

// The subscriber lists every implementation keeps; dispatch works on a copy, so a handler may
// subscribe or unsubscribe while it runs.
class AdMediationSubscribers {
public:
    uint64_t AddInitialized(std::function<void(const SdkConfiguration&)> h);
    uint64_t AddRewarded(RewardedAdListener l);
    void Remove(uint64_t token);
    void Initialized(const SdkConfiguration& config) const;
    // Runs `call` with every rewarded listener, in subscription order.
    template <class Fn>
    void Rewarded(Fn&& call) const {
        auto copy = rewarded_;
        for (auto& [token, listener] : copy) call(listener);
    }
    size_t RewardedCount() const { return rewarded_.size(); }

private:
    uint64_t next_ = 1;
    std::vector<std::pair<uint64_t, std::function<void(const SdkConfiguration&)>>> initialized_;
    std::vector<std::pair<uint64_t, RewardedAdListener>> rewarded_;
};

// Test double: records every call and lets the test deliver each notification by hand.
class RecordingAdMediation final : public IAdMediation {
public:
    uint64_t SubscribeInitialized(std::function<void(const SdkConfiguration&)> handler) override {
        return subscribers.AddInitialized(std::move(handler));
    }
    uint64_t SubscribeRewarded(RewardedAdListener listener) override {
        return subscribers.AddRewarded(std::move(listener));
    }
    void Unsubscribe(uint64_t token) override { subscribers.Remove(token); }
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void InitializeSdk() override { ++initializeCalls; }
    bool IsInitialized() const override { return initialized; }
    void LoadRewardedAd(const std::string& adUnitId) override { loads.push_back(adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const override { return ready && adUnitId == readyUnit; }
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) override {
        shows.push_back({adUnitId, placement});
        ready = false;
    }

    // ---- deliveries (what the real client would send)
    void FireInitialized(SdkConfiguration config = {});
    void FireLoaded();  // also makes the unit ready
    void FireLoadFailed(AdErrorCode code = AdErrorCode::NoFill);
    void FireDisplayFailed(AdErrorCode code = AdErrorCode::AdDisplayFailed);
    void FireDisplayed();
    void FireClicked();
    void FireHidden();
    void FireReward(AdReward reward = {"coins", 1});
    void FireRevenuePaid(AdInfo info);

    AdMediationSubscribers subscribers;
    std::string sdkKey;
    int initializeCalls = 0;
    bool initialized = false;
    std::vector<std::string> loads;
    std::vector<std::pair<std::string, std::string>> shows;  // ad unit, placement
    bool ready = false;
    std::string readyUnit;  // the unit the last load asked for
    AdInfo info;            // sent with every notification
};

}  // namespace grooble

// The local ad mediation client: really works on this machine without a network. A load
// answers after adLocalLoadSeconds; a shown ad is a full-screen in-game ad break of
// adLocalBreakSeconds with a countdown, whose close button becomes active at the end; the reward
// is granted only when the countdown completes, an early close gives none. settings.json
// chooses what happens ("adLocalMode": fill, fail_to_load, fail_to_display, close_early).
// The picture is drawn by an IAdBreakView the game attaches; without one the break runs
// unseen and closes itself at the end (headless). Notifications are delivered from the
// engine's input phase. Owned by Services; main thread only.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/services/AdMediation.h"

namespace grooble {

// The game's drawing of the ad break; the client drives it.
class IAdBreakView {
public:
    virtual ~IAdBreakView() = default;
    virtual void OpenAdBreak(const std::string& placement, double durationSeconds) = 0;
    virtual void UpdateAdBreak(double remainingSeconds) = 0;  // every frame while open
    virtual void EnableAdBreakClose() = 0;                    // the countdown has completed
    virtual void CloseAdBreak() = 0;
};

enum class LocalAdMode { Fill, FailToLoad, FailToDisplay, CloseEarly };

class LocalAdMediation final : public IAdMediation {
public:
    static constexpr const char* kModeSetting = "adLocalMode";
    static constexpr const char* kLoadSecondsSetting = "adLocalLoadSeconds";
    static constexpr const char* kBreakSecondsSetting = "adLocalBreakSeconds";
    static constexpr const char* kRevenueSetting = "adLocalRevenue";
    static constexpr const char* kCountryCodeSetting = "adLocalCountryCode";
    static constexpr const char* kNetworkNameSetting = "adLocalNetworkName";

    explicit LocalAdMediation(Engine& engine);
    ~LocalAdMediation() override;

    uint64_t SubscribeInitialized(std::function<void(const SdkConfiguration&)> handler) override;
    uint64_t SubscribeRewarded(RewardedAdListener listener) override;
    void Unsubscribe(uint64_t token) override;
    void SetSdkKey(const std::string& sdkKey) override;
    void InitializeSdk() override;
    bool IsInitialized() const override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) override;

    // The view lives on `owner`; it is dropped once that object is destroyed.
    void SetView(Object& owner, IAdBreakView& view);
    void ClearView();
    // From the view: the player pressed close (ignored until the countdown ends) or the ad.
    void PressClose();
    void PressAd();
    bool IsShowing() const;
    double RemainingSeconds() const;

    // "fill", "fail_to_load", "fail_to_display", "close_early"; none for anything else.
    static std::optional<LocalAdMode> ParseMode(std::string_view text);
    LocalAdMode mode() const;  // read from the settings on every use

private:
    struct State;
    std::shared_ptr<State> state_;  // the engine hook holds it weakly
};

}  // namespace grooble

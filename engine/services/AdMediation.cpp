/*
 * Holds the subscriber lists and sends notifications through them, and gives the recording fake
 * its hand-fired deliveries. A delivery updates the fake's state first and then walks a copy of
 * the listeners, so a handler that queries the fake sees the new state. The fake enforces no order
 * between deliveries: the test picks the sequence.
 */
#include "engine/services/AdMediation.h"

#include <algorithm>

namespace grooble {

std::string_view AdErrorCodeName(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::Unspecified: return "Unspecified";
        case AdErrorCode::NoFill: return "NoFill";
        case AdErrorCode::AdLoadFailed: return "AdLoadFailed";
        case AdErrorCode::AdDisplayFailed: return "AdDisplayFailed";
        case AdErrorCode::NetworkError: return "NetworkError";
        case AdErrorCode::NetworkTimeout: return "NetworkTimeout";
        case AdErrorCode::NoNetwork: return "NoNetwork";
        case AdErrorCode::FullscreenAdAlreadyShowing: return "FullscreenAdAlreadyShowing";
        case AdErrorCode::FullscreenAdNotReady: return "FullscreenAdNotReady";
    }
    // Reached only by a value outside the enumerators; leaving out a default lets compilers warn
    // about an unhandled code.
    return "Unspecified";
}

// Both Add methods draw from the same counter, so a token names one entry across the two lists and
// Remove needs no hint about which list to search.
uint64_t AdMediationSubscribers::AddInitialized(std::function<void(const SdkConfiguration&)> h) {
    initialized_.emplace_back(next_, std::move(h));
    return next_++;
}

uint64_t AdMediationSubscribers::AddRewarded(RewardedAdListener l) {
    rewarded_.emplace_back(next_, std::move(l));
    return next_++;
}

void AdMediationSubscribers::Remove(uint64_t token) {
    std::erase_if(initialized_, [token](auto& e) { return e.first == token; });
    std::erase_if(rewarded_, [token](auto& e) { return e.first == token; });
}

void AdMediationSubscribers::Initialized(const SdkConfiguration& config) const {
    // A handler added during this run is first called next time; one removed during it is still
    // called this once.
    auto copy = initialized_;
    for (auto& [token, handler] : copy)
        if (handler) handler(config);
}

// ---- RecordingAdMediation

void RecordingAdMediation::FireInitialized(SdkConfiguration config) {
    initialized = true;
    subscribers.Initialized(config);
}

void RecordingAdMediation::FireLoaded() {
    ready = true;
    // The newest request wins: after loads "a" and "b", "b" becomes ready. With no request
    // recorded, the unit comes from info.
    readyUnit = loads.empty() ? info.adUnitIdentifier : loads.back();
    // Listeners get this copy, so they all see the same unit even if a handler fires another load.
    const std::string unit = readyUnit;
    subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onLoaded) l.onLoaded(unit, info);
    });
}

void RecordingAdMediation::FireLoadFailed(AdErrorCode code) {
    // readyUnit keeps its old value; clearing ready is enough to make IsRewardedAdReady false.
    ready = false;
    const std::string unit = loads.empty() ? "" : loads.back();
    AdErrorInfo error{code, std::string(AdErrorCodeName(code))};
    subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onLoadFailed) l.onLoadFailed(unit, error);
    });
}

void RecordingAdMediation::FireDisplayFailed(AdErrorCode code) {
    AdErrorInfo error{code, std::string(AdErrorCodeName(code))};
    subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onDisplayFailed) l.onDisplayFailed(info.adUnitIdentifier, error, info);
    });
}

void RecordingAdMediation::FireDisplayed() {
    subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onDisplayed) l.onDisplayed(info.adUnitIdentifier, info);
    });
}

void RecordingAdMediation::FireClicked() {
    subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onClicked) l.onClicked(info.adUnitIdentifier, info);
    });
}

void RecordingAdMediation::FireHidden() {
    subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onHidden) l.onHidden(info.adUnitIdentifier, info);
    });
}

void RecordingAdMediation::FireReward(AdReward reward) {
    subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onReceivedReward) l.onReceivedReward(info.adUnitIdentifier, reward, info);
    });
}

// The unit and revenue come from the argument, not from the info member the other deliveries use.
void RecordingAdMediation::FireRevenuePaid(AdInfo paid) {
    subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onRevenuePaid) l.onRevenuePaid(paid.adUnitIdentifier, paid);
    });
}

}  // namespace grooble

/*
 * Connects the game to the ad mediation client. Start subscribes to the client's initialisation
 * report and then starts it; the report creates the RewardAds handler, and from then on show
 * requests pass through to it. Rewards and dismissals come back through the callbacks stored by
 * the latest OnShowRewardAds, and each paid impression is passed on to the revenue reports. Until
 * the report arrives, show and load requests reach no handler.
 */
#include "game/services/MaxAdsManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "game/services/AdBreakView.h"
#include "game/services/AdRevenueAnalytic.h"
#include "game/services/GameAnalytics.h"
#include "game/services/PartnerRevenueHelper.h"

using grooble::Log;

// The characters are taken as unsigned char because std::isalnum is undefined for negative values,
// which a plain char can hold.
bool MaxAdsManager::IsValidSdkKey(std::string_view key) {
    return key.size() == kSdkKeyLength &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

bool MaxAdsManager::IsValidAdUnitId(std::string_view id) {
    return id.size() == kAdUnitIdLength &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The view is attached here so that it is in place before Start initialises the client. With any
// other kind of client the cast yields null and no view is built.
void MaxAdsManager::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    // The local client draws its ad break through the game's full-screen view.
    if (auto* local = dynamic_cast<grooble::LocalAdMediation*>(&grooble::Services::Of(engine()).adMediation()))
        AdBreakView::Attach(engine(), *local);
}

void MaxAdsManager::Start() {
    auto& settings = grooble::Settings::Of(engine());
    // Values set in the scene win; the settings only fill in empty ones. A malformed value is
    // logged below, and the start continues with it.
    if (idReward.empty()) idReward = settings.GetString(kRewardedUnitSetting);
    if (MaxSdkKey.empty()) MaxSdkKey = settings.GetString(kSdkKeySetting);
    if (!IsValidAdUnitId(idReward))
        Log::Error(std::string("settings.json: ") + kRewardedUnitSetting +
                   " must be 16 lowercase hexadecimal characters");
    if (!IsValidSdkKey(MaxSdkKey))
        Log::Error(std::string("settings.json: ") + kSdkKeySetting + " must be 86 letters, digits or underscores");

    client_ = &grooble::Services::Of(engine()).adMediation();
    grooble::Ref<MaxAdsManager> self(this);
    // Subscribing comes before InitializeSdk, so a report made during that very call is not
    // missed.
    initSubscription_ = client_->SubscribeInitialized([self](const grooble::SdkConfiguration& config) {
        if (self.IsAlive()) self->OnSdkInitialized(config);
    });
    client_->SetSdkKey(MaxSdkKey);
    client_->InitializeSdk();
}

void MaxAdsManager::OnDestroy() {
    // The handler goes first because it works through the client. If Start never ran, client_ is
    // still null and there is nothing to unsubscribe.
    rewardAds.reset();  // unsubscribes its handlers
    if (client_ && initSubscription_) client_->Unsubscribe(initSubscription_);
    initSubscription_ = 0;
}

void MaxAdsManager::OnSdkInitialized(const grooble::SdkConfiguration& config) {
    Log::Info("Ad mediation client initialized");
    countryCode = config.countryCode;
    if (rewardAds) return;  // the client reports once; a second report changes nothing
    grooble::Ref<MaxAdsManager> self(this);
    // The handler reaches this component only through hooks that check the reference first, so
    // late calls do nothing once it is destroyed. Its delays run as coroutines on this component.
    rewardAds = std::make_unique<RewardAds>(
        [self] {
            if (self.IsAlive()) self->OnReceivedReward();
        },
        idReward,
        [self] {
            if (self.IsAlive()) self->OnDismissedReward();
        },
        *client_,
        [self](double seconds, std::function<void()> fn) {
            if (self.IsAlive()) self->StartCoroutine(self->DelayedCall(seconds, std::move(fn)));
        });
    // The handler has logged the payment; then the first analytics client, the second one and
    // the partner network hear of it, in that order.
    rewardAds->onRevenuePaid = [self](const grooble::AdInfo& info) {
        if (!self.IsAlive()) return;
        GameAnalytics::AdImpression(self->engine(), info);
        AdRevenueAnalytic::OnTrackMaxAdsRevenue(self->engine(), info, AdType::Rewarded);
        PartnerRevenueHelper::SendMaxAdsRevenue(self->engine(), info, self->countryCode);
        if (self->onRevenuePaid) self->onRevenuePaid(info);
    };
    // Comes after onRevenuePaid is set, so nothing that Init sets going can report a payment
    // before the hook exists.
    rewardAds->Init();
}

void MaxAdsManager::OnShowRewardAds(std::function<void()> rewardCallBack, std::function<void()> onDismissedReward_,
                                    const std::string& placement) {
    // Both callbacks replace the earlier pair even when no ad can be shown. In that not-ready case
    // neither is called from here.
    onReceivedReward = std::move(rewardCallBack);
    onDismissedReward = std::move(onDismissedReward_);
    if (!rewardAds) {
        Log::Info("ads is not ready");
        return;
    }
    rewardAds->ShowRewardedAd(placement);
}

void MaxAdsManager::OnLoadAdsRewardAds() {
    if (rewardAds) rewardAds->OnLoadedAd();
}

void MaxAdsManager::OnReceivedReward() {
    if (onReceivedReward) {
        auto callback = onReceivedReward;  // kept for later rewards; the copy survives a replace inside
        callback();
    }
}

void MaxAdsManager::OnDismissedReward() {
    if (onDismissedReward) {
        // Copied for the same reason as the reward callback: it may request another ad, which
        // replaces onDismissedReward while the call is still running.
        auto callback = onDismissedReward;
        callback();
    }
}

// Both parameters are taken by value, so the coroutine's frame keeps the function alive through
// the wait.
grooble::Routine MaxAdsManager::DelayedCall(double seconds, std::function<void()> fn) {
    co_await grooble::WaitForSecondsRealtime(seconds);
    if (fn) fn();
}

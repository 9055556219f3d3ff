/*
 * Plays the part of an ad network locally, with timing, revenue and failure modes read from
 * settings. Calls change the state and queue their answers or deadlines; a hook in the engine's
 * input phase then calls Tick, which sends queued deliveries, answers due loads and advances the
 * running break, in that order. A successful show uses up the ready ad and opens the view. The
 * reward is sent when the time runs out, and only then can the close button end the break.
 */
#include "engine/services/LocalAdMediation.h"

#include <deque>

#include "engine/core/Log.h"
#include "engine/services/Settings.h"

namespace grooble {

namespace {
constexpr double kDefaultLoadSeconds = 1.0;
constexpr double kDefaultBreakSeconds = 5.0;
constexpr double kDefaultRevenue = 0.0125;  // US dollars per local impression
constexpr const char* kDefaultNetworkName = "Grooble Local";
}  // namespace

// The engine hook reaches this through a weak pointer, so it may outlive the client. Queued
// closures hold a plain reference: they are stored in this same object, and a shared pointer in
// them would keep it alive in a cycle.
struct LocalAdMediation::State {
    Engine* engine = nullptr;
    AdMediationSubscribers subscribers;
    std::string sdkKey;
    bool initializing = false;
    bool initialized = false;
    // Loads in flight: ad unit and the unscaled time they answer.
    std::deque<std::pair<std::string, double>> loads;
    std::string readyUnit;
    bool ready = false;
    // The ad break being shown.
    bool showing = false;
    // The reward for the current break has been sent. It stops a second reward and unlocks
    // PressClose.
    bool rewarded = false;
    double breakStart = 0;
    double breakSeconds = 0;
    AdInfo shownInfo;
    // Deliveries queued by calls, sent from the next frame.
    std::deque<std::function<void()>> outbox;
    // Tracks the object behind view, so that a view whose owner has died is dropped instead of
    // called.
    Ref<Object> viewOwner;
    IAdBreakView* view = nullptr;

    double Now() const { return engine->time().unscaledTime; }
    IAdBreakView* View() {
        if (view && !viewOwner.IsAlive()) view = nullptr;
        return view;
    }
    // Zero is a valid setting; a negative number gives the fallback, and so does NaN, since its
    // comparison is false.
    double Number(const char* key, double fallback) const {
        double v = Settings::Of(*engine).GetNumber(key, fallback);
        return v >= 0 ? v : fallback;
    }
    AdInfo Info(const std::string& unit, const std::string& placement) const {
        AdInfo info;
        info.adUnitIdentifier = unit;
        info.networkName = Settings::Of(*engine).GetString(kNetworkNameSetting, kDefaultNetworkName);
        info.networkPlacement = "local_" + unit;
        info.placement = placement;
        info.revenue = Number(kRevenueSetting, kDefaultRevenue);
        info.revenuePrecision = "exact";
        return info;
    }
    void Tick();
    void EndBreak();
};

LocalAdMediation::LocalAdMediation(Engine& engine) : state_(std::make_shared<State>()) {
    state_->engine = &engine;
    std::weak_ptr<State> weak = state_;
    // Locking holds the state for the whole Tick, even if a listener destroys the client
    // meanwhile. After destruction the lock fails and the hook does nothing.
    engine.AddPhaseHook(FramePhase::Input, "LocalAdMediation", [weak] {
        if (auto s = weak.lock()) s->Tick();
    });
}

LocalAdMediation::~LocalAdMediation() = default;

uint64_t LocalAdMediation::SubscribeInitialized(std::function<void(const SdkConfiguration&)> handler) {
    return state_->subscribers.AddInitialized(std::move(handler));
}
uint64_t LocalAdMediation::SubscribeRewarded(RewardedAdListener listener) {
    return state_->subscribers.AddRewarded(std::move(listener));
}
void LocalAdMediation::Unsubscribe(uint64_t token) { state_->subscribers.Remove(token); }
void LocalAdMediation::SetSdkKey(const std::string& sdkKey) { state_->sdkKey = sdkKey; }

void LocalAdMediation::InitializeSdk() {
    State& s = *state_;
    // Repeated calls are ignored, so the start-up notification is queued once.
    if (s.initializing || s.initialized) return;
    s.initializing = true;
    s.outbox.push_back([&s] {
        // Flags change before the dispatch, so a handler already sees IsInitialized as true.
        s.initializing = false;
        s.initialized = true;
        SdkConfiguration config;
        config.countryCode = Settings::Of(*s.engine).GetString(kCountryCodeSetting);
        s.subscribers.Initialized(config);
    });
}

bool LocalAdMediation::IsInitialized() const { return state_->initialized; }

void LocalAdMediation::LoadRewardedAd(const std::string& adUnitId) {
    State& s = *state_;
    // The deadline is fixed at request time: a load asked for at 10.0 with the default delay
    // answers in the first Tick at or after 11.0. Unscaled time keeps it independent of the game's
    // time scale.
    s.loads.emplace_back(adUnitId, s.Now() + s.Number(kLoadSecondsSetting, kDefaultLoadSeconds));
}

bool LocalAdMediation::IsRewardedAdReady(const std::string& adUnitId) const {
    return state_->ready && !state_->showing && state_->readyUnit == adUnitId;
}

void LocalAdMediation::ShowRewardedAd(const std::string& adUnitId, const std::string& placement) {
    State& s = *state_;
    // Built before the checks because failure notifications carry it too.
    AdInfo info = s.Info(adUnitId, placement);
    auto displayFailed = [&s, adUnitId, info](AdErrorCode code) {
        s.outbox.push_back([&s, adUnitId, info, code] {
            AdErrorInfo error{code, std::string(AdErrorCodeName(code))};
            s.subscribers.Rewarded([&](const RewardedAdListener& l) {
                if (l.onDisplayFailed) l.onDisplayFailed(adUnitId, error, info);
            });
        });
    };
    // Checked before readiness, so a show during a running break reports that break even if
    // another ad is ready. That ad is not used up.
    if (s.showing) return displayFailed(AdErrorCode::FullscreenAdAlreadyShowing);
    if (!s.ready || s.readyUnit != adUnitId) return displayFailed(AdErrorCode::FullscreenAdNotReady);
    // Cleared ahead of the mode check, so an ad that fails to display is spent as well and needs a
    // new load.
    s.ready = false;  // an ad is shown once
    if (mode() == LocalAdMode::FailToDisplay) return displayFailed(AdErrorCode::AdDisplayFailed);

    s.showing = true;
    s.rewarded = false;
    s.breakStart = s.Now();
    s.breakSeconds = s.Number(kBreakSecondsSetting, kDefaultBreakSeconds);
    s.shownInfo = info;
    // The view opens within this call, while listeners hear of it from the outbox. Without a view
    // the break still runs on time alone.
    if (IAdBreakView* v = s.View()) v->OpenAdBreak(placement, s.breakSeconds);
    // All listeners get the displayed notification before any gets the revenue one.
    s.outbox.push_back([&s, adUnitId, info] {
        s.subscribers.Rewarded([&](const RewardedAdListener& l) {
            if (l.onDisplayed) l.onDisplayed(adUnitId, info);
        });
        s.subscribers.Rewarded([&](const RewardedAdListener& l) {
            if (l.onRevenuePaid) l.onRevenuePaid(adUnitId, info);
        });
    });
}

void LocalAdMediation::SetView(Object& owner, IAdBreakView& view) {
    state_->viewOwner = Ref<Object>(&owner);
    state_->view = &view;
}

void LocalAdMediation::ClearView() {
    state_->viewOwner.Reset();
    state_->view = nullptr;
}

void LocalAdMediation::PressClose() {
    State& s = *state_;
    // Presses before the reward are ignored, so closing can't cut the countdown short.
    if (s.showing && s.rewarded) s.EndBreak();
}

void LocalAdMediation::PressAd() {
    State& s = *state_;
    if (!s.showing) return;
    const AdInfo info = s.shownInfo;
    s.subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onClicked) l.onClicked(info.adUnitIdentifier, info);
    });
}

bool LocalAdMediation::IsShowing() const { return state_->showing; }

double LocalAdMediation::RemainingSeconds() const {
    const State& s = *state_;
    if (!s.showing) return 0;
    // A 5 second break started at 20 has 3 left at 22. Past the end the result stays 0, though the
    // break may still be showing until it is closed.
    double left = s.breakSeconds - (s.Now() - s.breakStart);
    return left > 0 ? left : 0;
}

std::optional<LocalAdMode> LocalAdMediation::ParseMode(std::string_view text) {
    if (text == "fill") return LocalAdMode::Fill;
    if (text == "fail_to_load") return LocalAdMode::FailToLoad;
    if (text == "fail_to_display") return LocalAdMode::FailToDisplay;
    if (text == "close_early") return LocalAdMode::CloseEarly;
    return std::nullopt;
}

// Settings are read on each call, so a changed mode applies from the next show. Tick uses
// ParseMode directly, which keeps an unknown mode from logging an error every frame; there an
// empty result matches no failure mode and acts as fill.
LocalAdMode LocalAdMediation::mode() const {
    const std::string text = Settings::Of(*state_->engine).GetString(kModeSetting, "fill");
    if (auto m = ParseMode(text)) return *m;
    Log::Error(std::string("settings.json: ") + kModeSetting + ": unknown mode \"" + text +
               "\" (fill, fail_to_load, fail_to_display, close_early); using fill");
    return LocalAdMode::Fill;
}

void LocalAdMediation::State::EndBreak() {
    // Cleared before listeners run, so an onHidden handler can show the next ad if one is ready.
    showing = false;
    if (IAdBreakView* v = View()) v->CloseAdBreak();
    // Copied because such a show overwrites shownInfo while the remaining listeners are still
    // being called.
    const AdInfo info = shownInfo;
    subscribers.Rewarded([&](const RewardedAdListener& l) {
        if (l.onHidden) l.onHidden(info.adUnitIdentifier, info);
    });
}

void LocalAdMediation::State::Tick() {
    // Deliveries queued by last frame's calls; new ones wait for the next frame.
    for (size_t n = outbox.size(); n > 0 && !outbox.empty(); --n) {
        // Moved out and popped before the call, so the delivery can push to the outbox without
        // disturbing the entry being run.
        auto fn = std::move(outbox.front());
        outbox.pop_front();
        fn();
    }
    const double now = Now();
    // Just the front is tested, so loads answer in the order they were requested.
    while (!loads.empty() && loads.front().second <= now) {
        const std::string unit = loads.front().first;
        loads.pop_front();
        const std::string modeText = Settings::Of(*engine).GetString(kModeSetting, "fill");
        if (ParseMode(modeText) == LocalAdMode::FailToLoad) {
            ready = false;
            AdErrorInfo error{AdErrorCode::NoFill, "No fill"};
            subscribers.Rewarded([&](const RewardedAdListener& l) {
                if (l.onLoadFailed) l.onLoadFailed(unit, error);
            });
        } else {
            // Set before the dispatch so an onLoaded handler can show the ad at once. There is one
            // ready slot: a later load replaces the unit held here.
            ready = true;
            readyUnit = unit;
            const AdInfo info = Info(unit, "");
            subscribers.Rewarded([&](const RewardedAdListener& l) {
                if (l.onLoaded) l.onLoaded(unit, info);
            });
        }
    }
    if (!showing) return;
    const double elapsed = now - breakStart;
    const double remaining = breakSeconds - elapsed > 0 ? breakSeconds - elapsed : 0;
    if (IAdBreakView* v = View()) v->UpdateAdBreak(remaining);
    const std::string modeText = Settings::Of(*engine).GetString(kModeSetting, "fill");
    // With 5 seconds this ends the break from 2.5 on. It is tested before the reward, so a long
    // frame that jumps past the full time still ends without one.
    if (ParseMode(modeText) == LocalAdMode::CloseEarly && elapsed >= breakSeconds / 2) {
        EndBreak();  // the viewer backed out half-way: no reward
        return;
    }
    if (!rewarded && remaining <= 0) {
        // Set before the dispatch, so the reward is sent once per break and a listener may already
        // call PressClose.
        rewarded = true;
        const AdInfo info = shownInfo;
        AdReward reward{"unlock", 1};
        subscribers.Rewarded([&](const RewardedAdListener& l) {
            if (l.onReceivedReward) l.onReceivedReward(info.adUnitIdentifier, reward, info);
        });
        // The view is looked up again because a reward listener may have destroyed its owner.
        if (IAdBreakView* v = View()) v->EnableAdBreakClose();
        else EndBreak();  // nobody to press close
    }
}

}  // namespace grooble

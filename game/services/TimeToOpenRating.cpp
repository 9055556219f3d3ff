/*
 * Counts down to the rating popup on the fixed step, and starts or drops that countdown as the
 * menu bar is shown or hidden. RatingCountdownHost creates a child object carrying a
 * TimeToOpenRating, whose Start begins the timing. Completion checks the saved rating key before
 * it touches any popup, so nothing is closed for a player who has already rated.
 */
#include "game/services/TimeToOpenRating.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "game/foundation/SceneSingleton.h"
#include "game/services/AdBreakView.h"
#include "game/services/NativeAppRatingPopup.h"
#include "game/ui/PopupUI.h"

void TimeToOpenRating::Start() { ReStartTiming(kDelaySeconds, true); }

bool TimeToOpenRating::PlayerBusy() const {
    grooble::Engine& e = engine();
    if (const auto* events = e.GetSubsystem<grooble::EventSystem>(); events && events->IsPointerPressed()) return true;
    if (const PopupUI* popups = DesignPattern::SceneSingleton<PopupUI>::Instance();
        popups && popups->CheckPopupHasOpen())
        return true;
    for (const AdBreakView* ad : e.FindObjectsOfType<AdBreakView>())
        if (ad->isOpen()) return true;
    return false;
}

void TimeToOpenRating::FixedUpdate() {
    // Skipping the base step keeps the time already counted: 6 seconds, then a popup, leaves 4 to
    // go once it closes.
    if (isStartTiming && PlayerBusy()) return;  // the count waits until the player is free
    TimeCondition::FixedUpdate();
}

void TimeToOpenRating::TimingCompleted() {
    timeCurrent = 0;
    if (grooble::PlayerPrefs::Of(engine()).HasKey(NativeAppRatingPopup::kRatedKey)) return;
    PopupUI* popups = DesignPattern::SceneSingleton<PopupUI>::Instance();
    if (!popups) return;
    // Closing comes first, or it would close the rating popup too.
    popups->HideAllPopup();
    popups->ShowPopup<NativeAppRatingPopup>();
}

TimeToOpenRating* RatingCountdownHost::countdown() const {
    return countdown_ ? countdown_->GetComponent<TimeToOpenRating>() : nullptr;
}

void RatingCountdownHost::OnEnable() {
    if (!shownOnce_) {
        shownOnce_ = true;  // the menu's first showing is the game's start, not a return
        return;
    }
    // One countdown at a time: a leftover is destroyed before its replacement is made.
    if (countdown_) engine().Destroy(countdown_.Get());
    grooble::GameObject& g = engine().CreateObject({.name = kCountdownName, .parent = &gameObject()});
    g.AddComponent<TimeToOpenRating>();
    countdown_ = grooble::Ref<grooble::GameObject>(&g);
}

void RatingCountdownHost::OnDisable() {
    if (countdown_) engine().Destroy(countdown_.Get());
    countdown_.Reset();
}

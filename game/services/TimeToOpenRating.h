// The countdown that opens the rating popup: 10 s after it starts, unless the player has already
// been sent to the store's review flow ("TimeToOpenRating" in the preference store), it closes
// every open popup and opens NativeAppRatingPopup. It runs once per start. The 10 s only count
// while the player is free: no popup or ad break open and no pointer down, so the prompt never
// closes what the player has open nor takes a tap meant for something else. Owned by its
// GameObject; counts on the fixed step while active; main thread only.
#pragma once
#include "game/foundation/TimeCondition.h"

class TimeToOpenRating : public TimeCondition {
public:
    static constexpr float kDelaySeconds = 10;

    // Whether the player is busy now: a popup or an ad break is open, or a pointer is down.
    bool PlayerBusy() const;

protected:
    void Start() override;
    void FixedUpdate() override;
    void TimingCompleted() override;
};

// Where the countdown runs: on the home menu's player bar, which is active exactly while no
// mode is open. Every return from a mode (the bar shown again after its first showing) starts a
// fresh countdown on a child "RatingCountdown"; opening a mode (the bar hidden) drops it, so the
// popup never interrupts a mix. Owned by the bar's GameObject; main thread only.
class RatingCountdownHost : public grooble::Component {
public:
    static constexpr const char* kCountdownName = "RatingCountdown";
    TimeToOpenRating* countdown() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool shownOnce_ = false;
    grooble::Ref<grooble::GameObject> countdown_;
};

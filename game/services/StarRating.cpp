/*
 * Reports a click on the star's button to the callback installed through OnReset, and lights the
 * star's picture by value.
 */
#include "game/services/StarRating.h"

void StarRating::Start() {
    // A Ref, not a bare this, so a click after the star is gone does nothing.
    grooble::Ref<StarRating> self(this);
    if (btnChoice)
        btnChoice->SetUpEvent(
            [self] {
                if (self.IsAlive()) self->OnClickChoice();
            },
            true);
}

void StarRating::OnClickChoice() {
    if (starSubmit) {
        auto callback = starSubmit;  // the popup replaces it while it runs
        callback(valueSubmit);
    }
}

void StarRating::OnActive(int value) {
    if (imgStar) imgStar->SetActive(value >= valueSubmit);
}

void StarRating::OnReset(std::function<void(int)> callback, int value) {
    starSubmit = std::move(callback);
    OnActive(value);
}

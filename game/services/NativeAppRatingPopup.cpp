/*
 * Runs the star rating popup. InitializePopup resets the stars, star presses raise the chosen
 * value, and submitting a high enough value starts the store review and saves the rated mark
 * before the popup closes.
 */
#include "game/services/NativeAppRatingPopup.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/KeyboardFocus.h"
#include "game/foundation/SceneSingleton.h"
#include "game/services/AppRating.h"

void NativeAppRatingPopup::Start() {
    grooble::Ref<NativeAppRatingPopup> self(this);
    if (submitButton)
        submitButton->SetUpEvent(
            [self] {
                if (self.IsAlive()) self->OnClickSubmit();
            },
            true);
}

void NativeAppRatingPopup::InitializePopup(const std::any&) {
    valueSubmit = 0;
    focusPending_ = true;
    grooble::Ref<NativeAppRatingPopup> self(this);
    for (auto& star : starRatings) {
        if (!star) continue;
        star->starSubmit = [self](int v) {
            if (self.IsAlive()) self->OnStarSubmit(v);
        };
        star->OnActive(0);
    }
}

// Retries each frame until the close button is listed as a focus target, then sets the focus once.
// Without a focus subsystem or a close button it gives up.
void NativeAppRatingPopup::Update() {
    if (!focusPending_) return;
    auto* focus = engine().GetSubsystem<grooble::KeyboardFocus>();
    UIButton* close = closeButton.Get();
    if (!focus || !close) {
        focusPending_ = false;
        return;
    }
    for (const grooble::FocusTarget& t : focus->Targets())
        if (t.object.Get() == &close->gameObject()) {
            focus->SetFocus(&close->gameObject(), false);  // shown where the ring already shows
            focusPending_ = false;
            return;
        }
}

void NativeAppRatingPopup::OnStarSubmit(int value) {
    grooble::Log::Info("submit " + std::to_string(value));
    // With 4 chosen, a 3 is ignored, while another 4 passes and repaints the same stars.
    if (value < valueSubmit) return;  // the choice only goes up while the popup is open
    valueSubmit = value;
    grooble::Ref<NativeAppRatingPopup> self(this);
    for (auto& star : starRatings) {
        if (!star) continue;
        star->starSubmit = [self](int v) {
            if (self.IsAlive()) self->OnStarSubmit(v);
        };
        star->OnActive(value);
    }
}

void NativeAppRatingPopup::OnClickSubmit() {
    if (valueSubmit >= kLowestReviewed) {
        // The coroutine is started on AppRating rather than on the popup, so it does not hang on
        // the popup, which is hidden right after. The mark is saved without waiting for the flow's
        // outcome, and even if there is no AppRating.
        if (AppRating* rating = DesignPattern::SceneSingleton<AppRating>::Instance())
            rating->StartCoroutine(rating->LaunchReview());
        auto& prefs = grooble::PlayerPrefs::Of(engine());
        prefs.SetString(kRatedKey, "1");
        prefs.Save();
    }
    HidePopup({}, false);
}

/*
 * Drains the preference store's notices into a queue on each update and shows them one at a time.
 * hideAt_ drives it: above 0 a banner stays up until that time, and 0 lets the next one through.
 */
#include "game/ui/SaveNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

void SaveNotice::Update() {
    grooble::Engine& e = engine();
    const double now = e.time().unscaledTime;
    grooble::PlayerPrefs& prefs = grooble::PlayerPrefs::Of(e);
    if (prefs.TakeNotice()) waiting_.push_back(grooble::PlayerPrefs::kCannotSaveNotice);
    for (std::string& m : prefs.TakeMessages()) waiting_.push_back(std::move(m));
    // Expiry comes before the queue is read, so a waiting message can take over in the same
    // update.
    if (hideAt_ > 0 && now >= hideAt_) {
        if (grooble::GameObject* b = banner.Get()) b->SetActive(false);
        hideAt_ = 0;
    }
    if (hideAt_ > 0 || waiting_.empty()) return;
    shownText_ = std::move(waiting_.front());
    waiting_.pop_front();
    if (grooble::Text* t = label.Get()) t->text = shownText_;
    if (grooble::GameObject* b = banner.Get()) b->SetActive(true);
    hideAt_ = now + kShowSeconds;
    ++timesShown_;
    grooble::Log::Info("Notice: " + shownText_);
}

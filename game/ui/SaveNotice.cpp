/*
 * Polls the store's notice flag on each update and hides the banner by a deadline. A new notice
 * while the banner is up moves the deadline: taken at 10 s and again at 12 s, it hides at 16 s.
 */
#include "game/ui/SaveNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

void SaveNotice::Update() {
    grooble::Engine& e = engine();
    const double now = e.time().unscaledTime;
    if (grooble::PlayerPrefs::Of(e).TakeNotice()) {
        if (grooble::Text* t = label.Get()) t->text = grooble::PlayerPrefs::kCannotSaveNotice;
        if (grooble::GameObject* b = banner.Get()) b->SetActive(true);
        hideAt_ = now + kShowSeconds;
        ++timesShown_;
        grooble::Log::Info(std::string("Notice: ") + grooble::PlayerPrefs::kCannotSaveNotice);
    } else if (hideAt_ > 0 && now >= hideAt_) {
        if (grooble::GameObject* b = banner.Get()) b->SetActive(false);
        hideAt_ = 0;
    }
}

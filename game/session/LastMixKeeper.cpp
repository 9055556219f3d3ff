/*
 * Decides when the open level's mix is written to the prefs or removed from them. Opened sets the
 * level and an empty baseline; after that a stage change reaches Keep, which compares the stage
 * with kept_ and hands a difference to Write. Rebuilt skips that comparison and takes the stage as
 * it stands.
 */
#include "game/session/LastMixKeeper.h"

#include "engine/core/Component.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"

using namespace grooble;
using mix_code::Mix;
using mix_code::StageKind;

LastMixKeeper::LastMixKeeper(std::function<std::optional<Mix>()> current, std::function<bool()> paused)
    : current_(std::move(current)), paused_(std::move(paused)) {}

void LastMixKeeper::Listen(Component& owner) {
    engine_ = &owner.engine();
    changedSub_ = Observer::Instance().Subscribe(ObserverKey::STAGE_CHANGED,
                                                 CallBackObserver(this, &LastMixKeeper::OnStageChanged), owner);
}

void LastMixKeeper::Opened(const std::string& level) {
    level_ = level;
    kept_ = Mix{.stage = level == mix_code::kBeatsLevel ? StageKind::Beats : StageKind::Music, .level = level};
}

void LastMixKeeper::Keep() {
    if (!engine_ || (paused_ && paused_())) return;
    const std::optional<Mix> mix = current_();
    // A stage still showing another level must not be saved against this level's baseline.
    if (!mix || mix->level != level_ || kept_ == mix) return;
    kept_ = mix;
    Write(*mix);
}

void LastMixKeeper::Rebuilt() {
    kept_.reset();
    level_.clear();
    if (std::optional<Mix> mix = current_()) {
        level_ = mix->level;
        kept_ = *mix;
        if (!engine_) return;
        PlayerPrefs& prefs = PlayerPrefs::Of(*engine_);
        prefs.SetString(KeyOf(mix->level), mix_code::Encode(*mix));
        prefs.Save();
    }
}

void LastMixKeeper::Write(const Mix& mix) {
    PlayerPrefs& prefs = PlayerPrefs::Of(*engine_);
    // An emptied stage deletes its key, so the next opening finds nothing to offer.
    if (mix.Filled() == 0) prefs.DeleteKey(KeyOf(mix.level));
    else prefs.SetString(KeyOf(mix.level), mix_code::Encode(mix));
    prefs.Save();
}

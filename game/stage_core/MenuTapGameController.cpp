/*
 * Ties the player bar's visibility to the playlist and the shared music pause flag. OnShow sets
 * all of them and then broadcasts PLAY_MUSIC, which comes back through OnPause to update the bar's
 * widgets.
 */
#include "game/stage_core/MenuTapGameController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"

void MenuTapGameController::Start() {
    gameObject().rect().anchoredPosition = {0, 0};
    // Subscribed before OnShow, whose broadcast would otherwise miss this object.
    playMusicSub_ = Observer::Instance().Subscribe(ObserverKey::PLAY_MUSIC, this, &MenuTapGameController::OnPause);
    OnShow(true);
}

void MenuTapGameController::OnShow(bool show) {
    grooble::Log::Info("Show tap menu");
    gameObject().SetActive(show);
    // The player's own pause outlasts a visit to a mode.
    const bool paused = soundAutoNext && soundAutoNext->pausedByPlayer;
    if (soundAutoNext) soundAutoNext->OnPlayMusic(show && !paused);
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->IsPauseMusic = !show || paused;
    // Sent after the playlist and flag are set, so listeners meet the new state.
    Observer::Instance().Notify(ObserverKey::PLAY_MUSIC);
}

void MenuTapGameController::OnPause(const grooble::ObserverData&) {
    for (auto& ui : soundMusicUis)
        if (ui) ui->OnPlayMusic();
}

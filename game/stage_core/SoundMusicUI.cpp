/*
 * Turns clicks on the player bar into calls on SoundAutoNext and SoundController, then broadcasts
 * PLAY_MUSIC so that the bar widgets redraw. Update polls the playlist for the name and the
 * progress, while the pause picture is refreshed by OnPlayMusic, which re-reads the shared state
 * first.
 */
#include "game/stage_core/SoundMusicUI.h"

#include "engine/core/GameObject.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/stage_core/SoundAutoNext.h"

namespace {
SoundAutoNext* Playlist() { return DesignPattern::SceneSingleton<SoundAutoNext>::Instance(); }
}  // namespace

void SoundMusicUI::Start() {
    // The click callbacks hold this Ref instead of the bare pointer, so a click that arrives after
    // the widget is destroyed does nothing.
    grooble::Ref<SoundMusicUI> self(this);
    if (btnPause)
        btnPause->SetUpEvent(
            [self] {
                if (!self.IsAlive()) return;
                self->isPaused = !self->isPaused;
                auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance();
                auto* playlist = Playlist();
                if (playlist) playlist->pausedByPlayer = self->isPaused;
                if (sound) sound->IsPauseMusic = self->isPaused;
                // Play with music switched off is the player asking for music: switch it on.
                if (sound && !self->isPaused && !sound->IsOnMusic()) sound->IsOnMusic(true);
                // Comes after the music switch, because with music off OnPlayMusic(true) only
                // stops the timer.
                if (playlist) playlist->OnPlayMusic(!self->isPaused);
                Observer::Instance().Notify(ObserverKey::PLAY_MUSIC);
            },
            true);
    // The playlist wraps at both ends: with 5 tracks, -1 from track 0 goes to track 4.
    auto skip = [self](int value) {
        if (!self.IsAlive()) return;
        self->isPaused = false;
        if (auto* playlist = Playlist()) {
            playlist->pausedByPlayer = false;
            playlist->OnNextMusic(value);
        }
        Observer::Instance().Notify(ObserverKey::PLAY_MUSIC);
    };
    if (btnNextLeft) btnNextLeft->SetUpEvent([skip] { skip(-1); }, true);
    if (btnNextRight) btnNextRight->SetUpEvent([skip] { skip(1); }, true);
}

void SoundMusicUI::Update() {
    auto* playlist = Playlist();
    const SoundElement* track = playlist ? playlist->GetSoundRunning() : nullptr;
    // Until a track is chosen, the name and the fill keep their last look.
    if (!track) return;
    if (txtSoundName) txtSoundName->text = track->name;
    if (imgFilled) imgFilled->SetFillAmount(playlist->GetRemainingTimeFilled());
}

void SoundMusicUI::OnPlayMusic() {
    // Music switched off shows as paused: the bar never shows playing over silence.
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance())
        isPaused = sound->IsPauseMusic || !sound->IsOnMusic();
    ResetPause();
}

void SoundMusicUI::ResetPause() {
    if (!btnPause) return;
    if (auto* image = btnPause->GetComponent<grooble::Image>()) image->sprite = pauseSprites[isPaused ? 0 : 1];
}

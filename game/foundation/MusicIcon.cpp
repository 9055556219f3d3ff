/*
 * Shows one SoundController setting as a sprite: Start fills in a missing icon, paints once and
 * subscribes; each notification then runs Refresh, which rereads the setting because the payload
 * is ignored.
 */
#include "game/foundation/MusicIcon.h"

#include "engine/core/GameObject.h"
#include "game/foundation/Observer.h"
#include "game/foundation/SceneSingleton.h"

void MusicIcon::Start() {
    if (!icon) icon = grooble::Ref<grooble::Image>(GetComponent<grooble::Image>());
    Refresh();
    musicSub_ =
        Observer::Instance().Subscribe(SoundController::OBSERVER_CHANGE_MUSIC_SOUND, this, &MusicIcon::OnChange);
}

void MusicIcon::OnChange(const grooble::ObserverData&) { Refresh(); }

void MusicIcon::Refresh() {
    SoundController* sound = DesignPattern::SceneSingleton<SoundController>::Instance();
    // Without a live controller the current sprite stays.
    if (!sound || !icon) return;
    const bool on = type == SoundEnum::SFX ? sound->IsOnSoundEffect() : sound->IsOnMusic();
    icon->sprite = on ? enabled : disabled;
}

#include "game/stage_core/SoundAutoNext.h"

#include <cmath>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"

namespace {
SoundController* Sound() { return DesignPattern::SceneSingleton<SoundController>::Instance(); }
}  // namespace

void SoundAutoNext::Start() {
    musicSub_ = Observer::Instance().Subscribe(SoundController::OBSERVER_CHANGE_MUSIC_SOUND, this,
                                               &SoundAutoNext::OnMusicSwitched);
    OnNextMusic(0);
}

bool SoundAutoNext::isAudible() const {
    const SoundController* sound = Sound();
    return wanted_ && !pausedByPlayer && (!sound || sound->IsOnMusic());
}

void SoundAutoNext::OnMusicSwitched(const grooble::ObserverData&) {
    if (!wanted_ || pausedByPlayer) return;  // the bar is hidden or paused: its track stays silent
    SoundController* sound = Sound();
    if (sound && !sound->IsOnMusic()) {
        StopTiming();  // the channel is already silent; the bar stops where the music stopped
    } else {
        OnPlayMusic(true);
    }
    Observer::Instance().Notify(ObserverKey::PLAY_MUSIC);  // every bar widget shows the change
}

void SoundAutoNext::OnNextMusic(int value) {
    const int count = soundMusicData ? static_cast<int>(soundMusicData->dataSounds.size()) : 0;
    if (count == 0) {
        grooble::Log::Error("SoundAutoNext: the playlist has no tracks");
        return;
    }
    currentSound += value;
    if (currentSound >= count) currentSound = 0;
    if (currentSound < 0) currentSound = count - 1;
    // Tracks still downloading are passed over in the direction of travel.
    const auto& catalogue = grooble::AssetCatalogue::Of(engine());
    const int step = value < 0 ? -1 : 1;
    for (int tries = 0; tries < count && catalogue.IsPending(soundMusicData->dataSounds[currentSound].soundPath);
         ++tries)
        currentSound = (currentSound + step + count) % count;
    StartNextMusic();
}

void SoundAutoNext::StartNextMusic() {
    if (!soundMusicData || currentSound < 0 || currentSound >= static_cast<int>(soundMusicData->dataSounds.size()))
        return;
    currentSoundElement = &soundMusicData->dataSounds[currentSound];
    wanted_ = true;  // a track starts only on the shown bar (its own timer, next, previous)
    SoundController* sound = Sound();
    if (sound) sound->PlayMusic(currentSoundElement->id, false, kTrackVolume);
    const double length =
        currentSoundElement->sound ? currentSoundElement->sound.length() : currentSoundElement->length;
    if (length <= 0) {
        // A zero target would skip through the whole playlist, one track per step.
        grooble::Log::Error("playlist.json: track \"" + currentSoundElement->id +
                            "\" has no clip length; it plays until skipped");
        ReStartTiming(0, true);
        StopTiming();
        return;
    }
    ReStartTiming(static_cast<float>(length), true);
    if (sound && !sound->IsOnMusic()) StopTiming();  // silent: the bar waits at the start
}

void SoundAutoNext::OnPlayMusic(bool value) {
    SoundController* sound = Sound();
    wanted_ = value;
    if (value && sound && !sound->IsOnMusic()) {
        StopTiming();
    } else if (value) {
        ContinueTiming();
        // What sounds is the track the bar names, from where its progress stands: the music
        // channel may hold another clip meanwhile (a level's theme), or have been stopped.
        if (sound && currentSoundElement && sound->IsOnMusic()) {
            const bool inStep = sound->musicKey() == currentSoundElement->id && sound->isMusicPlaying() &&
                                std::abs(sound->musicTime() - double(timeCurrent)) < kResumeToleranceSeconds;
            if (!inStep) sound->PlayMusic(currentSoundElement->id, false, kTrackVolume, timeCurrent);
        }
    } else {
        StopTiming();
        if (sound) sound->StopMusic(true);
    }
}

float SoundAutoNext::GetRemainingTimeFilled() const { return timeTarget > 0 ? timeCurrent / timeTarget : 0; }

void SoundAutoNext::TimingCompleted() {
    TimeCondition::TimingCompleted();
    OnNextMusic(1);
}

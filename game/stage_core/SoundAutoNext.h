// The menu playlist timer: a countdown whose target is the current track's clip length and
// whose elapsed time is the play position the player bar shows. When it completes it moves to
// the next track (wrapping round) and plays it through SoundController; the timer, not the
// audio, decides when a track ends. One scene component (the player bar's), reached through
// SceneSingleton<SoundAutoNext>; counts on the engine's fixed step; main thread only.
// The timer only runs while the track can be heard: the bar is shown, the player has not
// paused it and music is switched on, so the bar never moves over silence.
#pragma once
#include "engine/core/Subscription.h"
#include "game/foundation/CallBackObserver.h"
#include "game/foundation/TimeCondition.h"
#include "game/stage_core/SoundMusicData.h"
#include "game/stage_core/StageMix.h"

class SoundAutoNext : public TimeCondition {
public:
    static constexpr float kTrackVolume = stage_mix::kTrackVolume;
    // A track already sounding this close to the shown position (s) is left to play on.
    static constexpr double kResumeToleranceSeconds = 0.05;

    const SoundMusicData* soundMusicData = nullptr;  // read-only content, owned by the catalogue
    const SoundElement* currentSoundElement = nullptr;
    int currentSound = 0;
    // The player's pause on the bar: it lasts until the player plays (play, next, previous),
    // across visits to the modes.
    bool pausedByPlayer = false;

    void OnNextMusic(int value);
    void StartNextMusic();
    void OnPlayMusic(bool value);
    const SoundElement* GetSoundRunning() const { return currentSoundElement; }
    float GetRemainingTimeFilled() const;
    // Whether the track sounds as far as the playlist goes (shown, not paused, music on).
    bool isAudible() const;

protected:
    void Start() override;
    void TimingCompleted() override;

private:
    void OnMusicSwitched(const grooble::ObserverData&);

    bool wanted_ = true;  // the last OnPlayMusic: the bar is shown and not paused
    grooble::Subscription musicSub_;
};

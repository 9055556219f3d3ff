// The menu playlist timer: a countdown whose target is the current track's clip length and
// whose elapsed time is the play position the player bar shows. When it completes it moves to
// the next track (wrapping round) and plays it through SoundController; the timer, not the
// audio, decides when a track ends. One scene component (the player bar's), reached through
// SceneSingleton<SoundAutoNext>; counts on the engine's fixed step; main thread only.
#pragma once
#include "game/foundation/TimeCondition.h"
#include "game/stage/SoundMusicData.h"
#include "game/stage/StageMix.h"

class SoundAutoNext : public TimeCondition {
public:
    static constexpr float kTrackVolume = stage_mix::kTrackVolume;
    // A track already sounding this close to the shown position (s) is left to play on.
    static constexpr double kResumeToleranceSeconds = 0.05;

    const SoundMusicData* soundMusicData = nullptr;  // read-only content, owned by the catalogue
    const SoundElement* currentSoundElement = nullptr;
    int currentSound = 0;

    void OnNextMusic(int value);
    void StartNextMusic();
    void OnPlayMusic(bool value);
    const SoundElement* GetSoundRunning() const { return currentSoundElement; }
    float GetRemainingTimeFilled() const;

protected:
    void Start() override;
    void TimingCompleted() override;
};

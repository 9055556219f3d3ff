// The stage manager: builds the row of slots for the open level, places and takes back
// characters, and runs the one loop clock whose every tick restarts all sounding performers in
// the same fixed step (so on the same audio frame). Also clears the stage on the reset button
// and shows the preview backdrop. One per game scene, reached through
// SceneSingleton<MusicGameplayManager>. Owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenAnimation.h"
#include "game/foundation/CallBackObserver.h"
#include "game/foundation/TimeCondition.h"
#include "game/stage/PlayMusicMode.h"
#include "game/ui/UIButton.h"

class DraggableComponent;
class SoundGameplayItem;
struct GroobleLevelItem;
struct LevelAsset;

class MusicGameplayManager : public grooble::Component {
public:
    static constexpr double kSpawnSeconds = 0.2;  // one slot appears every 0.2 s
    static constexpr double kResetSeconds = 0.15; // one slot drops away every 0.15 s

    std::vector<grooble::Ref<grooble::GameObject>> transformsSoundGamePlay;  // anchors in use
    std::vector<grooble::Ref<grooble::GameObject>> transformsGamePlayForm1;
    std::vector<grooble::Ref<grooble::GameObject>> transformsGamePlayForm2;
    std::vector<grooble::Ref<grooble::GameObject>> layoutForm1;
    std::vector<grooble::Ref<grooble::GameObject>> layoutForm2;
    grooble::Ref<UIButton> resetButton;
    PlayMusicMode playMusicMode = PlayMusicMode::Normal;
    grooble::Ref<grooble::TweenAnimation> _animation;
    grooble::Ref<TimeCondition> timeConditionReset;  // the loop clock
    grooble::Ref<grooble::GameObject> bgPreviewObject;
    std::vector<grooble::Ref<SoundGameplayItem>> soundGameplayItems;
    float timeReset = 0;  // seconds
    const LevelAsset* _levelData = nullptr;

    void OnSetTimeResetPlay(float time);
    void OnRefresh(const LevelAsset* levelData);
    bool AssignMusic(const GroobleLevelItem* currentData, DraggableComponent* draggableItem);
    void Play();
    void PlayAllMusic();
    void Stop();
    int GetCharacterCount() const;
    void ChangePlayMusicMode(PlayMusicMode mode);

    // Live slots in order (for the screen, state dumps and tests).
    std::vector<SoundGameplayItem*> Slots() const;
    bool isResetting() const { return resetting_; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnClickResetButton();
    void OnPreviewMode(const grooble::ObserverData& data);
    void OnPlayAllMode(const grooble::ObserverData& data);
    grooble::Routine SpawnSlots(const LevelAsset* level, std::vector<grooble::Ref<grooble::GameObject>> anchors);
    grooble::Routine ResetRoutine();

    bool resetting_ = false;
    bool refreshFromReset_ = false;
    grooble::RoutineHandle spawn_;
    grooble::RoutineHandle reset_;
};

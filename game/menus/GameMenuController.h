// The mode list of the home menu: collects the mode buttons below it when created, opens the
// chosen level on the stage screen (player bar hidden, mode recorded, menu music stopped,
// analytics reported) and pulses its buttons one after another while it is active.
// Owned by its GameObject in the "GamePlay" scene; main thread only.
#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Subscription.h"
#include "game/ui/UIButton.h"

class ModePlayGameController;
class LoadLevelController;
struct LevelAsset;

// The application's state as the ad client's notifier reports it.
enum class AppState { Foreground, Background };
std::string_view AppStateName(AppState state);

class GameMenuController : public grooble::Component {
public:
    static constexpr float kContentHeight = 1600;  // UI units

    std::vector<grooble::Ref<ModePlayGameController>> modePlayGameControllers;
    grooble::Ref<LoadLevelController> loadLevelController;
    grooble::Ref<grooble::GameObject> rectContent;  // its rect's vertical size is set on enable
    grooble::Ref<UIButton> btnSettings;             // not bound here
    int sttStart = 0;

    void Init();
    void OnSelectModeGamePlayHandler(const LevelAsset* dataBack);
    void OnAppStateChanged(AppState state);
    grooble::Routine OnStartAnimButton(grooble::Vec3 scaleTarget);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnApplicationPause(bool paused) override;

private:
    // Counts enables: the pulse's tween callbacks outlive the routine, and only the chain of
    // the latest enable may advance and restart (ButtonPulse).
    int pulseRun_ = 0;
    std::vector<grooble::Subscription> modeSubs_;  // one per mode button
};

/*
 * Connects the mode buttons to the stage: Init gathers them and listens to each, and a selection
 * passes its level through the menu bar, shared data, sound and level loader before it is
 * reported. Separately, each enable starts a pulse over the same button list, which renews itself
 * after every round.
 */
#include "game/menus/GameMenuController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ui/ButtonPulse.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/menus/MenuAnalytics.h"
#include "game/services/GameAnalytics.h"
#include "game/menus/ModePlayGameController.h"
#include "game/stage_core/DataController.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage_core/MenuTapGameController.h"

using namespace grooble;

std::string_view AppStateName(AppState state) { return state == AppState::Foreground ? "Foreground" : "Background"; }

void GameMenuController::Awake() {
    Init();
    // The engine's pause notification stands in for the ad client's state notifier.
}

void GameMenuController::Init() {
    // Both lists are emptied first, so a repeated Init neither lists a button twice nor keeps its
    // earlier subscription.
    modePlayGameControllers.clear();
    modeSubs_.clear();
    for (ModePlayGameController* b : gameObject().GetComponentsInChildren<ModePlayGameController>(false)) {
        modePlayGameControllers.emplace_back(b);
        modeSubs_.push_back(b->OnSelectModePlayHandler.Listen(this, &GameMenuController::OnSelectModeGamePlayHandler));
    }
    sttStart = 0;
}

void GameMenuController::OnEnable() {
    ++pulseRun_;  // a chain still tweening from before the last disable must not start a second pulse
    StartCoroutine(OnStartAnimButton({1.1f, 1.1f, 1.1f}));
    // Only the vertical size is set, again on every enable; the horizontal one is left as it is.
    if (rectContent) rectContent->rect().sizeDelta.y = kContentHeight;
}

void GameMenuController::OnApplicationPause(bool paused) {
    OnAppStateChanged(paused ? AppState::Background : AppState::Foreground);
}

void GameMenuController::OnAppStateChanged(AppState state) {
    Log::Info("App State changed to : " + std::string(AppStateName(state)));
}

void GameMenuController::OnSelectModeGamePlayHandler(const LevelAsset* dataBack) {
    if (!dataBack) {
        // A mode button without its level: nothing can be opened.
        Log::Error("GameMenuController: mode button without a level");
        // Leaves before any side effect, so the bar, the selected mode and the music stay as they
        // were.
        return;
    }
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(false);
    // Stored before the loader is called below, so code run by the load already finds the new
    // mode. Each service is tested on its own, and a missing one skips just its own step.
    if (auto* data = DesignPattern::SceneSingleton<DataController>::Instance()) data->selectMode = dataBack->modeId;
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->StopMusic(true);
    if (loadLevelController) loadLevelController->OnLoadGamePlay(dataBack);
    else Log::Error("LoadLevelController == null");
    GameAnalytics::ClickMob(engine(), dataBack->modeId);
    MenuAnalytics::ReportEvent("click_mode_fun", MenuAnalytics::ClickModeJson(dataBack->modeId));
}

// Not a coroutine body itself: it returns the routine made by ButtonPulse::Round. The last
// callback starts a fresh one with the same scale, captured by value because this call has long
// returned by then.
Routine GameMenuController::OnStartAnimButton(Vec3 scaleTarget) {
    return ButtonPulse::Round(
        *this, sttStart, pulseRun_, int(modePlayGameControllers.size()),
        [this](int i) -> GameObject* {
            // Looked up by index at the time of use; an empty reference yields null instead of a
            // button object.
            ModePlayGameController* b = modePlayGameControllers[size_t(i)].Get();
            return b ? &b->gameObject() : nullptr;
        },
        scaleTarget, [this, scaleTarget] { StartCoroutine(OnStartAnimButton(scaleTarget)); });
}

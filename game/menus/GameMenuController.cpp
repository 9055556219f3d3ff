#include "game/menus/GameMenuController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/menus/MenuAnalytics.h"
#include "game/services/GameAnalytics.h"
#include "game/menus/ModePlayGameController.h"
#include "game/stage/DataController.h"
#include "game/stage/LevelAsset.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage/MenuTapGameController.h"

using namespace grooble;

std::string_view AppStateName(AppState state) { return state == AppState::Foreground ? "Foreground" : "Background"; }

void GameMenuController::Awake() {
    Init();
    // The engine's pause notification stands in for the ad client's state notifier.
}

void GameMenuController::Init() {
    modePlayGameControllers.clear();
    for (ModePlayGameController* b : gameObject().GetComponentsInChildren<ModePlayGameController>(false)) {
        modePlayGameControllers.emplace_back(b);
        b->OnSelectModePlayHandler.AddListener(this, &GameMenuController::OnSelectModeGamePlayHandler);
    }
    sttStart = 0;
}

void GameMenuController::OnEnable() {
    ++pulseRun_;  // a chain still tweening from before the last disable must not start a second pulse
    StartCoroutine(OnStartAnimButton({1.1f, 1.1f, 1.1f}));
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
        return;
    }
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(false);
    if (auto* data = DesignPattern::SceneSingleton<DataController>::Instance()) data->selectMode = dataBack->modeId;
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->StopMusic(true);
    if (loadLevelController) loadLevelController->OnLoadGamePlay(dataBack);
    else Log::Error("LoadLevelController == null");
    GameAnalytics::ClickMob(engine(), dataBack->modeId);
    MenuAnalytics::ReportEvent("click_mode_fun", MenuAnalytics::ClickModeJson(dataBack->modeId));
}

Routine GameMenuController::OnStartAnimButton(Vec3 scaleTarget) {
    co_await WaitForSeconds(kPulseDelay);
    if (modePlayGameControllers.empty()) co_return;
    if (sttStart >= int(modePlayGameControllers.size())) sttStart = 0;
    Ref<GameMenuController> self(this);
    const int run = pulseRun_;
    auto next = [self, scaleTarget, run] {
        if (!self.IsAlive() || self->pulseRun_ != run) return;
        self->sttStart = (self->sttStart + 1) % int(self->modePlayGameControllers.size());
        if (self->gameObject().activeInHierarchy()) self->StartCoroutine(self->OnStartAnimButton(scaleTarget));
    };
    ModePlayGameController* button = modePlayGameControllers[size_t(sttStart)].Get();
    if (!button || button->IsDestroyed()) {
        next();
        co_return;
    }
    Ref<GameObject> target(&button->gameObject());
    DOScale(*target, scaleTarget, kPulseHalf).OnComplete([target, next] {
        if (!target.IsAlive()) return next();
        DOScale(*target, Vec3{1, 1, 1}, kPulseHalf).OnComplete(next);
    });
}

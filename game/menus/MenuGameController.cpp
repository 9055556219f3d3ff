/*
 * Switches between the home menu's modes and keeps a scale pulse moving over its mode objects. A
 * press on a mode button sends one event to GameAnalytics, runs the public handler that does the
 * switch, then reports through MenuAnalytics, so calling a handler directly switches modes without
 * reporting. The pulse is a chain of coroutines in which each round starts the next.
 */
#include "game/menus/MenuGameController.h"

#include "engine/core/GameObject.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/menus/MenuAnalytics.h"
#include "game/monster_mixer/GamePlayModeMixMonsters.h"
#include "game/services/GameAnalytics.h"
#include "game/stage_core/MenuTapGameController.h"
#include "game/ui/ButtonPulse.h"

using namespace grooble;

void MenuGameController::Start() {
    if (UIButton* b = btnRewardLogin.Get()) b->SetUpEvent([this] { OnClickRewardLogin(); }, true);
    if (UIButton* b = btnMixMonster.Get()) b->SetUpEvent([this] { OnClickMixMonster(); }, true);
    if (UIButton* b = btnMixBeats.Get()) b->SetUpEvent([this] { OnClickMixBeats(); }, true);
    sttStart = 0;
}

void MenuGameController::OnEnable() {
    ++pulseRun_;  // a chain still tweening from before the last disable must not start a second pulse
    StartCoroutine(OnStartAnimButton({1.1f, 1.1f, 1.1f}));
    // Only the vertical delta is reset; x keeps its value.
    if (GameObject* content = rectContent.Get()) content->rect().sizeDelta.y = 0;
}

void MenuGameController::OnClickMixMonster() {
    GameAnalytics::ClickMixMonster(engine());
    OnClickMixMonsterHandler();
    MenuAnalytics::ReportEvent("click_mode_fun", MenuAnalytics::ClickModeJson("mix_monster"));
}

void MenuGameController::OnClickMixBeats() {
    GameAnalytics::ClickMixBeats(engine());
    OnClickMixBeatsHandler();
    MenuAnalytics::ReportEvent("click_mode_mix", MenuAnalytics::ClickModeJson("mix_beats"));
}

// Each target is looked up on its own, so an unset mode or absent bar does not stop the other
// steps. The music is not stopped here, unlike for Mix Beats.
void MenuGameController::OnClickMixMonsterHandler() {
    if (GamePlayModeMixMonsters* monsters = modeMixMonsters.Get()) monsters->OnReStartNewGame();
    if (GamePlayModeMixBeats* beats = modeMixBeats.Get()) beats->OnHideMode();
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(false);
}

void MenuGameController::OnClickMixBeatsHandler() {
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(false);
    if (GamePlayModeMixBeats* beats = modeMixBeats.Get()) beats->OnReStartNewGame();
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->StopMusic(true);
}

// The same scaleTarget is handed on from round to round. The count is taken when a round starts,
// while the lookup reads the live vector, so the list must not shrink during a round.
Routine MenuGameController::OnStartAnimButton(Vec3 scaleTarget) {
    return ButtonPulse::Round(
        *this, sttStart, pulseRun_, int(modePlayGameControllers.size()),
        [this](int i) { return modePlayGameControllers[size_t(i)].Get(); }, scaleTarget,
        [this, scaleTarget] { StartCoroutine(OnStartAnimButton(scaleTarget)); });
}

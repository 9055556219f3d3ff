#include "game/menus/MenuGameController.h"

#include "engine/core/GameObject.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/stage/MenuTapGameController.h"

using namespace grooble;

// Placeholder wiring so the Mix Beats view can be opened and closed while the home menu is built.
void MenuGameController::OnClickMixMonsterHandler() {
    if (GamePlayModeMixBeats* beats = modeMixBeats.Get()) beats->OnHideMode();
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(false);
}

void MenuGameController::OnClickMixBeatsHandler() {
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(false);
    if (GamePlayModeMixBeats* beats = modeMixBeats.Get()) beats->OnReStartNewGame();
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->StopMusic(true);
}

Routine MenuGameController::OnStartAnimButton(Vec3) { co_return; }

void MenuGameController::Start() {}
void MenuGameController::OnEnable() {}

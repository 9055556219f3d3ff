#include "game/beat_mixer/GamePlayModeMixBeats.h"

#include "engine/core/GameObject.h"
#include "game/foundation/SceneSingleton.h"
#include "game/stage/MenuTapGameController.h"

using namespace grooble;

// Placeholder: shows and hides the view until the stage of saved monsters is built.
void GamePlayModeMixBeats::OnReStartNewGame() { gameObject().SetActive(true); }

void GamePlayModeMixBeats::OnHideMode() {
    gameObject().SetActive(false);
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(true);
}

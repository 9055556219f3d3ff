/*
 * Runs the base switch first, so onHideEvent listeners are called before modeGame is switched off.
 */
#include "game/ui/TabGameController.h"

#include "engine/core/GameObject.h"

void TabGameController::ShowTab() {
    TabController::ShowTab();
    if (modeGame) modeGame->SetActive(true);
}

void TabGameController::HideTab() {
    TabController::HideTab();
    if (modeGame) modeGame->SetActive(false);
}

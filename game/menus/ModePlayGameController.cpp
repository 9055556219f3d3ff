#include "game/menus/ModePlayGameController.h"

#include "engine/core/GameObject.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/stage/LevelAsset.h"

void ModePlayGameController::Start() {
    Init();
    if (btnAdsClick) btnAdsClick->SetUpEvent([this] { OnClickAdsHandler(); }, true);
    SetUpEvent([this] { OnClickHandler(); }, true);
}

void ModePlayGameController::Init() {
    if (!dataMode) return;  // keeps its scene look
    if (iconMode) iconMode->sprite = dataMode->iconSelectMode;
    if (btnAdsClick) btnAdsClick->gameObject().SetActive(dataMode->isActiveAds);
}

void ModePlayGameController::OnClickHandler() {
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->PlaySound(SoundIDEnum::Click_1, 1);
    if (OnSelectModePlayHandler.Count() > 0) OnSelectModePlayHandler.Invoke(dataMode);
}

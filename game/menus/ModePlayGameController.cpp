/*
 * Turns a click on a mode button into an opened level. OnClickHandler decides whether the level
 * can be opened now or must first go through the wait overlay, and both ways end in OpenLevel,
 * which loads the whole level if needed and raises the event. Separately, LateUpdate polls the
 * stored combo count and redraws the label when it changes.
 */
#include "game/menus/ModePlayGameController.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/stage_core/StageContent.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/stage_core/LevelAsset.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/stage/StageCombos.h"

// Init reads dataMode, so it has to be set before Start, or Init called again after setting it.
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

void ModePlayGameController::LateUpdate() {
    grooble::Text* label = txtBonuses.Get();
    if (!label) return;
    const int total = dataMode ? int(dataMode->combos.size()) : 0;
    const int found = total > 0 ? StageCombos::FoundCount(grooble::PlayerPrefs::Of(engine()), *dataMode) : 0;
    // shownBonuses_ starts at -1, so the first pass gets through even with nothing found: 0
    // differs from -1, the text is written and the label's parent is shown or hidden. Later frames
    // stop here until the count changes.
    if (found == shownBonuses_) return;
    shownBonuses_ = found;
    label->SetText(StageCombos::BonusText(found, total));
    if (grooble::GameObject* pill = label->gameObject().parent()) pill->SetActive(total > 0);
}

void ModePlayGameController::OnClickHandler() {
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance())
        sound->PlaySound(SoundIDEnum::Click_1, 1);
    // Content here but its pictures still decoding waits too, rather than decoding them again now.
    if (dataMode && dataMode->menuOnly &&
        (!StageContent::LevelContentReady(engine(), dataMode->modeId) || StageContent::AtlasesDecoding(engine()))) {
        ContentWaitOverlay* overlay = waitOverlay.Get();
        if (!overlay) {
            grooble::Log::Error("ModePlayGameController: level " + dataMode->modeId +
                                " is not here and there is no wait overlay");
            return;
        }
        // The wait may outlast this button, so the callback holds a Ref and opens nothing once the
        // button is gone.
        grooble::Ref<ModePlayGameController> self(this);
        overlay->Wait(dataMode->modeId, dataMode->title.empty() ? dataMode->modeId : dataMode->title, [self] {
            if (self.IsAlive()) self->OpenLevel();
        });
        return;
    }
    OpenLevel();
}

bool ModePlayGameController::OpenLevel() {
    if (dataMode && dataMode->menuOnly) {
        grooble::Engine& e = engine();
        StageContent::EnsureAtlases(e);  // the level's pictures, if the preloader has not reached them
        // dataMode is replaced only after a successful load. On failure it stays the card and no
        // event is raised, so another click tries again.
        const LevelAsset* level = grooble::AssetCatalogue::Of(e).Load<LevelAsset>(levelPath);
        if (!level) return false;  // the catalogue has logged why
        dataMode = level;
    }
    // A null dataMode skips the load and is passed on as it is, so listeners must be ready for
    // null.
    if (OnSelectModePlayHandler.Count() > 0) OnSelectModePlayHandler.Invoke(dataMode);
    return true;
}

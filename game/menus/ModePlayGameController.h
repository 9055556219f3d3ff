// One mode button of the mode list: shows its level's icon and, for levels flagged so, the ad
// badge; a click plays Click_1 and raises OnSelectModePlayHandler with the level. Behaves
// exactly as a UIButton. A button built from a level card (its content still on the way) waits
// for the content on the wait overlay, then loads the whole level and goes on. Its label counts
// the level's found combos. Owned by its GameObject; main thread only.
#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"
#include "game/services/ButtonCheckShowInters.h"

struct LevelAsset;
class ContentWaitOverlay;

class ModePlayGameController : public ButtonCheckShowInters {
public:
    grooble::Ref<grooble::Image> iconMode;
    grooble::Ref<UIButton> btnAdsClick;      // the ad badge
    grooble::Ref<grooble::Text> txtBonuses;  // "Bonuses 1/3"; hidden for a level without combos
    const LevelAsset* dataMode = nullptr;
    std::string levelPath;  // where the whole level loads from when dataMode is a card
    grooble::Ref<ContentWaitOverlay> waitOverlay;
    grooble::UiEvent<const LevelAsset*> OnSelectModePlayHandler;

    void Init();
    void OnClickHandler();
    void OnClickAdsHandler() {}
    // The level is opened; a card is replaced by the whole level first. False when it cannot be.
    bool OpenLevel();

protected:
    void Start() override;
    // Combos are found on the stage above the menu, which stays live: the label follows.
    void LateUpdate() override;

private:
    int shownBonuses_ = -1;
};

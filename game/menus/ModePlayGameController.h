// One mode button of the mode list: shows its level's icon and, for levels flagged so, the ad
// badge; a click plays Click_1 and raises OnSelectModePlayHandler with the level. Behaves
// exactly as a UIButton. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEvent.h"
#include "game/services/ButtonCheckShowInters.h"

struct LevelAsset;

class ModePlayGameController : public ButtonCheckShowInters {
public:
    grooble::Ref<grooble::Image> iconMode;
    grooble::Ref<UIButton> btnAdsClick;  // the ad badge
    const LevelAsset* dataMode = nullptr;
    grooble::UiEvent<const LevelAsset*> OnSelectModePlayHandler;

    void Init();
    void OnClickHandler();
    void OnClickAdsHandler() {}

protected:
    void Start() override;
};

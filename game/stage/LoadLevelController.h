// The stage screen: opens a level (loop length and slots to the stage manager, palette,
// backgrounds, theme music), leaves it for the menu, and opens the settings and tutorial
// popups. Hidden while no level is open. Owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/foundation/TimeCondition.h"
#include "game/stage/LevelItem.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage_core/StageMix.h"
#include "game/ui/UIButton.h"

struct LevelAsset;

class LoadLevelController : public grooble::Component {
public:
    static constexpr float kThemeVolume = stage_mix::kThemeVolume;

    grooble::Ref<grooble::GameObject> container;  // parent of the palette entries
    std::vector<grooble::Ref<grooble::Image>> bgMode;
    std::vector<grooble::Ref<grooble::Image>> bgModeForm2;
    const grooble::Template* levelItemPrefabs = nullptr;
    grooble::Ref<UIButton> btnClose;
    grooble::Ref<UIButton> btnSetting;
    grooble::Ref<UIButton> btnTutorial;
    grooble::Ref<MusicGameplayManager> musicGameplayManager;
    grooble::Ref<TimeCondition> timeCondition;  // carried, not read
    const LevelAsset* dataMode = nullptr;       // carried, not read
    std::vector<grooble::Ref<LevelItem>> lstItems;
    const LevelAsset* levelDataDefault = nullptr;
    grooble::Ref<grooble::Text> txtTitle;  // the level's title
    grooble::Ref<UIButton> btnShare;       // bound by MixShare

    void OnLoadGamePlay(const LevelAsset* levelData);
    void OnBackMenuHandler();
    void OnSettingHandler();
    void OnTutorialHandler();
    void OnRefresh();

    std::vector<LevelItem*> Items() const;

protected:
    void Start() override;
};

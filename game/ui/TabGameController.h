// The tab used by the game's screens: also switches one more object (modeGame) with the tab.
// Owned by its GameObject; main thread only.
#pragma once
#include "game/ui/TabController.h"

class TabGameController : public TabController {
public:
    grooble::Ref<grooble::GameObject> modeGame;

    void ShowTab() override;
    void HideTab() override;
};

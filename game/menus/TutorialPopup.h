// The tutorial popup: how to play in three illustrated steps. All its content is in its
// template ("Assets/Popup/TutorialPopup.prefab"); it adds no behaviour to the base popup.
// Owned by PopupUI; main thread only.
#pragma once
#include "game/ui/BasePopup.h"

class TutorialPopup : public BasePopup {
public:
    void InitializePopup(const std::any& data) override;
    void HidePopup(EndCallback endHide_, bool isActive) override;
};

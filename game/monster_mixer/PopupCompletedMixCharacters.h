// The popup after Done in Mix Monsters: the new monster dancing its beat, "ID_37" at once and
// the "ID_39" loop 2 s after opening (never started when the popup is left earlier, stopped at
// once when it is left later); One more, Mix Beats and Home. Built from
// "Assets/Popup/PopupCompletedMixCharacters.prefab"; owned by PopupUI; main thread only.
#pragma once
#include <vector>

#include "engine/core/Routine.h"
#include "game/monsters/PartCharactersMixDisplay.h"
#include "game/ui/BasePopup.h"
#include "game/ui/UIButton.h"

class PopupCompletedMixCharacters : public BasePopup {
public:
    static constexpr float kLoopDelay = 2;  // seconds from opening to the "ID_39" loop

    grooble::Ref<UIButton> btnOneMore;
    grooble::Ref<UIButton> btnMixBeats;
    grooble::Ref<UIButton> btnBackHome;
    std::vector<grooble::Ref<PartCharactersMixDisplay>> partCharactersMixDisplay;

    void InitializePopup(const std::any& data) override;  // data: the saved CharactersMixInfo
    void OnOpenPopup(bool isOverride, int sortOrder) override;
    void HidePopup(EndCallback endHide_, bool isActive) override;

protected:
    void Awake() override;

private:
    grooble::Routine DelayStartSound();
    void OnOneMore();
    void OnMixBeats();
    void OnBackHome();
};

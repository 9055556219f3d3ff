// The short hint of Mix Monsters (drag a part into place): opened on the first eyes, mouth or
// accessory pick after a Next, it closes itself 3 s after it was filled. Built from
// "Assets/Popup/HintPopup.prefab"; owned by PopupUI; main thread only.
#pragma once
#include "game/foundation/TimeCondition.h"
#include "game/ui/BasePopup.h"

class HintPopup : public BasePopup {
public:
    static constexpr float kShowSeconds = 3;

    grooble::Ref<TimeCondition> condition;

    void InitializePopup(const std::any& data) override;  // data: not used

protected:
    void Awake() override;
};

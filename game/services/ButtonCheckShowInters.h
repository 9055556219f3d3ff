// The button of the mode list and the next-part step: the hook where an interstitial check
// would sit. The game shows no interstitials, so a click is exactly a UIButton click.
// Owned by its GameObject; main thread only.
#pragma once
#include "game/ui/UIButton.h"

class ButtonCheckShowInters : public UIButton {
protected:
    void OnCheckClickCallBack() override;
};

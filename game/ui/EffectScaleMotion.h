// Appear/disappear effect: scales the object from scaleFrom to scaleTo on show and back on
// hide, over timeDuration with the tweening library's default ease. Main thread only.
#pragma once
#include "game/ui/BaseEffectMotion.h"

class EffectScaleMotion : public BaseEffectMotion {
public:
    void OnPlay() override;
    void OnHide() override;

private:
    grooble::GameObject* Target();
};

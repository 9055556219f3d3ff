// Appear/disappear effect: slides the object from directionFrom towards directionTo on show
// (on the y axis only unless moveX; both axes when moveX and moveY) and back on hide when
// isShowDisableEffect. Default ease. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/ui/IEffectMotion.h"

class EffectPosition : public grooble::Component, public IEffectMotion {
public:
    bool moveX = true;
    bool moveY = true;
    float timeDuration = 0;       // seconds
    grooble::Vec3 directionFrom;  // UI units
    grooble::Vec3 directionTo;    // UI units
    bool isShowDisableEffect = true;
    grooble::Ref<grooble::GameObject> objectMove;  // its own object when not set

    void OnPlay() override;
    void OnHide() override;

protected:
    void Awake() override;
};

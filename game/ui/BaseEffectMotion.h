// The base of scale appear/disappear effects: a duration, the scales from and to, and the
// object moved. Its own OnPlay/OnHide do nothing. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/ui/IEffectMotion.h"

class BaseEffectMotion : public grooble::Component, public IEffectMotion {
public:
    float timeDuration = 0;  // seconds
    grooble::Vec3 scaleFrom;
    grooble::Vec3 scaleTo{1, 1, 1};
    grooble::Ref<grooble::GameObject> objectMove;

    void OnSet(grooble::Vec3 effectFrom, grooble::Vec3 effectTo, grooble::GameObject* objectTarget);
    void OnPlay() override {}
    void OnHide() override {}
};

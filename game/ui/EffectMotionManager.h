// Runs the appear effects (IEffectMotion on its object and children, gathered when created)
// each time its object becomes active, and the disappear effects each time it becomes
// inactive. Owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"

class EffectMotionManager : public grooble::Component {
public:
    std::vector<grooble::Ref<grooble::Component>> _effects;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

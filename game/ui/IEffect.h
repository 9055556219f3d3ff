// The interface of a button press effect (grow, swap sprite, sound, authored tween).
// Implemented by scene components found by UIButton on its object and children. Main thread.
#pragma once
#include "game/ui/ButtonEffectType.h"

class IEffect {
public:
    virtual ~IEffect() = default;
    virtual ButtonEffectType EffectType() const = 0;
    // `data` is untyped and always null when UIButton calls.
    virtual void Show(void* data) = 0;
    virtual void Hide(void* data) = 0;
};

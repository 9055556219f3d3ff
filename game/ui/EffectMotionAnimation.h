// Press effect of a chosen type: restarts an authored tween on show and rewinds it on hide.
// The tween is taken from the object when created if not set. Owned by its GameObject; main thread.
#pragma once
#include "engine/core/Component.h"
#include "engine/tween/TweenAnimation.h"
#include "game/ui/IEffect.h"

class EffectMotionAnimation : public grooble::Component, public IEffect {
public:
    ButtonEffectType effectType = ButtonEffectType::Click;
    grooble::Ref<grooble::TweenAnimation> tweenAnimation;

    ButtonEffectType EffectType() const override { return effectType; }
    void Show(void* data) override;
    void Hide(void* data) override;

protected:
    void Awake() override;
};

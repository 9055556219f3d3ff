// Press effect: grows the object to scaleTo on press and back to normal on release.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "game/ui/IEffect.h"

class EffectScale : public grooble::Component, public IEffect {
public:
    grooble::Vec3 normal{1, 1, 1};
    grooble::Vec3 scaleTo{1.1f, 1.1f, 1.1f};
    float duration = 0.1f;  // seconds
    grooble::Ease easeType = grooble::Ease::InOutSine;

    ButtonEffectType EffectType() const override { return ButtonEffectType::Click; }
    void Show(void* data) override;
    void Hide(void* data) override;

private:
    void TweenTo(grooble::Vec3 to);
    grooble::TweenHandle tween_;
};

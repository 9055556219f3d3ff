#include "game/ui/EffectScale.h"

#include "engine/core/GameObject.h"

void EffectScale::TweenTo(grooble::Vec3 to) {
    // The newest press or release wins, so a release during the growth returns to normal.
    tween_.Kill();
    tween_ = grooble::DOScale(gameObject(), to, duration).SetEase(easeType);
}

void EffectScale::Show(void*) { TweenTo(scaleTo); }
void EffectScale::Hide(void*) { TweenTo(normal); }

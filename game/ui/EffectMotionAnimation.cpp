/*
 * Show and Hide drive one shared tween, and both do nothing when none was set or found.
 */
#include "game/ui/EffectMotionAnimation.h"

void EffectMotionAnimation::Awake() {
    if (!tweenAnimation) tweenAnimation = GetComponent<grooble::TweenAnimation>();
}

void EffectMotionAnimation::Show(void*) {
    if (auto* t = tweenAnimation.Get()) t->DORestart();
}

void EffectMotionAnimation::Hide(void*) {
    if (auto* t = tweenAnimation.Get()) t->DORewind();
}

/*
 * Showing resets the scale before the tween, so each show starts at scaleFrom, while hiding starts
 * from whatever scale the object has then.
 */
#include "game/ui/EffectScaleMotion.h"

#include "engine/tween/Tween.h"

grooble::GameObject* EffectScaleMotion::Target() { return objectMove ? objectMove.Get() : &gameObject(); }

void EffectScaleMotion::OnPlay() {
    grooble::GameObject* g = Target();
    g->transform().localScale = scaleFrom;
    grooble::DOScale(*g, scaleTo, timeDuration);
}

void EffectScaleMotion::OnHide() { grooble::DOScale(*Target(), scaleFrom, timeDuration); }

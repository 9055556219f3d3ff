/*
 * Jumps a UI object to its start position and tweens it to the end one.
 */
#include "game/ui/EffectPosition.h"

#include "engine/tween/Tween.h"

using namespace grooble;

void EffectPosition::Awake() {
    if (!objectMove) objectMove = &gameObject();
}

void EffectPosition::OnPlay() {
    GameObject* g = objectMove.Get();
    if (!g) return;
    // Both axes jump even when one is tweened, so the other stays at directionFrom.
    g->rect().anchoredPosition = {directionFrom.x, directionFrom.y};
    if (moveX && moveY) DOLocalMove(*g, directionTo, timeDuration);
    else if (moveX) DOLocalMoveX(*g, directionTo.x, timeDuration);
    else DOLocalMoveY(*g, directionTo.y, timeDuration);
}

void EffectPosition::OnHide() {
    GameObject* g = objectMove.Get();
    // Hiding moves both axes, whatever moveX and moveY say.
    if (g && isShowDisableEffect) DOLocalMove(*g, directionFrom, timeDuration);
}

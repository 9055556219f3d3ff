/*
 * Derives one scale from the parent's width and applies it to both axes, redoing the work only
 * when that width differs from the last one used. A later change to share or needWidth alone
 * therefore has no effect until then.
 */
#include "game/ui/ShrinkToShare.h"

#include <algorithm>

#include "engine/core/GameObject.h"

using namespace grooble;

float ShrinkToShare::ScaleFor(float parentWidth, float share, float needWidth) {
    if (needWidth <= 0 || parentWidth <= 0) return 1;
    // A parent 1440 wide with share 0.25 offers 360; a need of 400 gives 0.9.
    return std::min(1.f, parentWidth * share / needWidth);
}

void ShrinkToShare::Apply() {
    GameObject* parent = gameObject().parent();
    if (!parent || !parent->transform().isRect) return;
    const float width = parent->transform().rect().width;
    if (width == appliedWidth_) return;
    appliedWidth_ = width;
    const float s = ScaleFor(width, share, needWidth);
    gameObject().transform().localScale = {s, s, 1};
}

/*
 * Takes the larger of minWidth and the parent's width: with 1920, a parent of 2400 gives 2400, one
 * of 1600 gives 1920.
 */
#include "game/ui/CoverParentWidth.h"

#include <algorithm>

#include "engine/core/GameObject.h"

void CoverParentWidth::Apply() {
    grooble::GameObject* parent = gameObject().parent();
    if (!parent || !gameObject().transform().isRect) return;
    const float want = std::max(minWidth, parent->transform().rect().width);
    grooble::Transform& t = gameObject().rect();
    if (t.sizeDelta.x != want) t.sizeDelta.x = want;  // centred anchors: sizeDelta is the width
}

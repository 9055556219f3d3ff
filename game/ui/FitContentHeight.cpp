/*
 * Picks what to measure, the alternate while it is active and the content otherwise, and writes
 * the clamped height straight into this rect's sizeDelta. Nothing is cached between calls.
 */
#include "game/ui/FitContentHeight.h"

#include <algorithm>

#include "engine/core/GameObject.h"

using namespace grooble;

float FitContentHeight::HeightFor(float contentHeight, float chrome, float minHeight, float room) {
    // The room cap is applied after the minimum, so it wins: content 100, chrome 40, minHeight 200
    // and room 150 give 150. A negative room gives 0.
    return std::max(0.f, std::min(std::max(chrome + contentHeight, minHeight), room));
}

void FitContentHeight::Apply() {
    GameObject* parent = gameObject().parent();
    GameObject* c = content.Get();
    if (GameObject* a = alternate.Get(); a && a->activeSelf()) c = a;
    if (!parent || !c || !gameObject().transform().isRect) return;
    Transform& t = gameObject().rect();
    // A top-anchored, top-pivoted rect: its top sits anchoredPosition.y below the parent's top.
    const float room = parent->transform().rect().height + t.anchoredPosition.y - bottomMargin;
    const float want = HeightFor(c->transform().rect().height * c->transform().localScale.y, chrome, minHeight, room);
    if (t.sizeDelta.y != want) t.sizeDelta.y = want;
}

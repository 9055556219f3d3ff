/*
 * Shows a countdown by hooking into the base timer's steps, and makes its object visible again on
 * restart because completion hides it.
 */
#include "game/foundation/TimeConditionText.h"

#include <string>

#include "engine/core/GameObject.h"

void TimeConditionText::ReStartTiming(float timingTarget, bool resetTiming) {
    gameObject().SetActive(true);
    TimeCondition::ReStartTiming(timingTarget, resetTiming);
}

void TimeConditionText::UpdateTiming() {
    // The cast drops the fraction: 2.9 s left shows "2", and the last second shows "0".
    if (txtTimeDown) txtTimeDown->text = std::to_string(static_cast<int>(timeTarget - timeCurrent));
}

void TimeConditionText::TimingCompleted() {
    timeCurrent = 0;
    gameObject().SetActive(false);
}

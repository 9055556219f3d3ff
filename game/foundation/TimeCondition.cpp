/*
 * Counts elapsed time on the fixed step: FixedUpdate calls UpdateTiming even while stopped, then
 * adds the scaled step and, at the target, stops, records the lap and runs the callback.
 */
#include "game/foundation/TimeCondition.h"

#include <algorithm>

#include "engine/core/Engine.h"

void TimeCondition::ReStartTiming(float timingTarget, bool resetTiming) {
    init = true;
    if (resetTiming) timeCurrent = 0;
    timeTarget = timingTarget;
    isStartTiming = true;
}

void TimeCondition::StopTiming() {
    if (init) isStartTiming = false;
}

void TimeCondition::ContinueTiming() {
    if (init) isStartTiming = true;
}

void TimeCondition::OnAddListener(std::function<void()> timingCompleted) { onCompleted = std::move(timingCompleted); }

// Lowers the elapsed time and leaves the target alone: 5 s into an 8 s lap, a bonus of 2 leaves 5
// s to run.
void TimeCondition::BonusTimeTarget(float bonus) { timeCurrent = std::max(timeCurrent - bonus, 0.f); }

float TimeCondition::GetRemainingTime() const { return std::max(timeTarget - timeCurrent, 0.f); }

void TimeCondition::FixedUpdate() {
    UpdateTiming();
    if (!isStartTiming) return;
    timeCurrent += engine().time().fixedDeltaTime * engine().time().timeScale;
    if (timeCurrent >= timeTarget) {
        // Cleared before the callback, so a ReStartTiming made inside it stays in force.
        isStartTiming = false;
        lastLapTarget = timeTarget;
        lastLapEnd = engine().time().fixedTime;
        if (onCompleted) {
            auto callback = onCompleted;  // the callback may replace itself
            callback();
        }
        TimingCompleted();
    }
}

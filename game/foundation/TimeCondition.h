// The game's timer: counts game time up towards a target on the engine's fixed step, can be
// stopped, continued, given bonus time and restarted, and calls one completion callback.
// The stage's loop clock is one; its steps are whole 1/128 s, so an 8.0 s target completes
// on an exact step. Owned by its GameObject; main thread only.
#pragma once
#include <functional>

#include "engine/core/Component.h"

class TimeCondition : public grooble::Component {
public:
    std::function<void(float)> onUpdateCallBack;  // called by TimeConditionUI with the elapsed time
    std::function<void()> onCompleted;
    float timeTarget = 0;  // seconds

    virtual void ReStartTiming(float timingTarget, bool resetTiming);
    void StopTiming();
    void ContinueTiming();
    virtual void OnAddListener(std::function<void()> timingCompleted);
    void BonusTimeTarget(float bonus);
    float GetRemainingTime() const;

    float timeCurrentValue() const { return timeCurrent; }
    bool isRunning() const { return isStartTimingValue(); }
    bool isStartTimingValue() const { return isStartTiming; }
    bool initialised() const { return init; }

protected:
    void FixedUpdate() override;
    virtual void UpdateTiming() {}
    virtual void TimingCompleted() { timeCurrent = 0; }

    float timeCurrent = 0;  // seconds elapsed
    // The last completed lap: its target and the game time of the step that completed it.
    float lastLapTarget = 0;
    double lastLapEnd = -1;
    bool isStartTiming = false;
    bool init = false;
};

// Not used by the game; kept as the timing library offers it.
class BaseCondition : public grooble::Component {
public:
    virtual void ResetCondition() = 0;
};

class CountDownCondition : public BaseCondition {
public:
    float countdown = 0;
    float timeConfig = -1;
    bool isRunning = false;
    void ResetCondition() override {
        isRunning = true;
        countdown = timeConfig;
    }
};

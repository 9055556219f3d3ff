// A timer that writes its remaining whole seconds into a text and hides itself when done.
#pragma once
#include "engine/ui/Text.h"
#include "game/foundation/TimeCondition.h"

class TimeConditionText : public TimeCondition {
public:
    grooble::Ref<grooble::Text> txtTimeDown;  // set by the template

    void ReStartTiming(float timingTarget, bool resetTiming) override;

protected:
    void UpdateTiming() override;
    void TimingCompleted() override;
};

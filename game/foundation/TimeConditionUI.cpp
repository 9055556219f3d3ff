#include "game/foundation/TimeConditionUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void TimeConditionUI::Awake() {
    if (!coverFiled) coverFiled = grooble::Ref<grooble::Image>(GetComponentInChildren<grooble::Image>(true));
}

void TimeConditionUI::OnAddListener(std::function<void()> timingCompleted) {
    TimeCondition::OnAddListener(std::move(timingCompleted));
    if (coverFiled) coverFiled->SetFillAmount(0);
}

float TimeConditionUI::DrawnTiming() const {
    const grooble::Time& time = engine().time();
    float t = timeCurrent - float(time.pictureDelay);
    if (t >= 0) return t;
    // Restarted on the step after the last lap ended: that lap's end is what is heard now.
    const bool onLapBoundary = lastLapTarget > 0 && std::abs(time.fixedTime - lastLapEnd - timeCurrent -
                                                             grooble::kFixedStep) < grooble::kFixedStep / 2;
    return onLapBoundary ? std::max(t + lastLapTarget, 0.f) : 0.f;
}

void TimeConditionUI::UpdateTiming() {
    // A zero target would divide by zero; the fill then stays as it is.
    if (coverFiled && timeTarget > 0) {
        float ratio = std::min(DrawnTiming() / timeTarget, 1.f);
        coverFiled->SetFillAmount(conditionType == TimeConditionType::Down ? 1 - ratio : ratio);
    }
    if (onUpdateCallBack) onUpdateCallBack(timeCurrent);
}

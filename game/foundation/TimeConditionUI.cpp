#include "game/foundation/TimeConditionUI.h"

#include "engine/core/GameObject.h"

void TimeConditionUI::Awake() {
    if (!coverFiled) coverFiled = grooble::Ref<grooble::Image>(GetComponentInChildren<grooble::Image>(true));
}

void TimeConditionUI::OnAddListener(std::function<void()> timingCompleted) {
    TimeCondition::OnAddListener(std::move(timingCompleted));
    if (coverFiled) coverFiled->SetFillAmount(0);
}

void TimeConditionUI::UpdateTiming() {
    // A zero target would divide by zero; the fill then stays as it is.
    if (coverFiled && timeTarget > 0) {
        float ratio = timeCurrent / timeTarget;
        coverFiled->SetFillAmount(conditionType == TimeConditionType::Down ? 1 - ratio : ratio);
    }
    if (onUpdateCallBack) onUpdateCallBack(timeCurrent);
}

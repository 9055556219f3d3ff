/*
 * Ties the popup's life to a timer on it or among its children: filling the popup restarts the
 * timer, whose listener hides it.
 */
#include "game/monster_mixer/HintPopup.h"

#include "engine/core/GameObject.h"

using namespace grooble;

void HintPopup::Awake() {
    BasePopup::Awake();
    if (!condition) condition = gameObject().GetComponentInChildren<TimeCondition>(true);
}

void HintPopup::InitializePopup(const std::any&) {
    TimeCondition* timer = condition.Get();
    if (!timer) return;
    Ref<HintPopup> self(this);
    // The popup may be gone when the timer ends, hence the Ref check.
    timer->OnAddListener([self] {
        if (self.IsAlive()) self->HidePopup({}, false);
    });
    timer->ReStartTiming(kShowSeconds, true);
}

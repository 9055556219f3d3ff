/*
 * Picks one of two sprites from the stored haptics setting, once at start and again on each change
 * notification.
 */
#include "game/foundation/VibrateIcon.h"

#include "engine/core/GameObject.h"
#include "game/foundation/Observer.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/VibrateController.h"

void VibrateIcon::Start() {
    if (!icon) icon = grooble::Ref<grooble::Image>(GetComponent<grooble::Image>());
    // Drawn once here because notifications report only later changes.
    Refresh();
    vibrateSub_ =
        Observer::Instance().Subscribe(VibrateController::OBSERVER_CHANGE_VIBRATE, this, &VibrateIcon::OnChange);
}

void VibrateIcon::OnChange(const grooble::ObserverData&) { Refresh(); }

void VibrateIcon::Refresh() {
    VibrateController* vibrate = DesignPattern::SceneSingleton<VibrateController>::Instance();
    // Without a controller or an image the current sprite stays.
    if (!vibrate || !icon) return;
    icon->sprite = vibrate->IsOn() ? enabled : disabled;
}

#include "game/foundation/VibrateController.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Services.h"
#include "game/foundation/Observer.h"

namespace Base::Vibrate {

bool VibrateController::IsOn() const { return grooble::PlayerPrefs::Of(engine()).GetInt(KEY_VIBRATE, 1) == 1; }

void VibrateController::IsOn(bool value) {
    auto& prefs = grooble::PlayerPrefs::Of(engine());
    prefs.SetInt(KEY_VIBRATE, value ? 1 : 0);
    Observer::Instance().Notify(OBSERVER_CHANGE_VIBRATE);
    // Saved at once like the sound switches: the desktop writes the store only when asked, and
    // the switch is the player's choice whether or not this device can vibrate.
    prefs.Save();
}

void VibrateController::Vibrate(int64_t milliseconds, int /*amplitude*/) {
    // The vibration client has no amplitude scale; the duration is what it can honour.
    if (IsOn()) grooble::Services::Of(engine()).vibration().Vibrate(milliseconds);
}

void VibrateController::VibrateLoop(int64_t milliseconds, int amplitude, float loopTime) {
    if (repeat_) StopCoroutine(repeat_);
    repeat_ = {};
    // A step of zero or less would never reach the 3 s bound: it would vibrate forever.
    if (loopTime <= 0) return;
    repeat_ = StartCoroutine(Repeat(milliseconds, amplitude, loopTime));
}

void VibrateController::CancelVibrate() {
    grooble::Services::Of(engine()).vibration().Cancel();
    if (repeat_) StopCoroutine(repeat_);
    repeat_ = {};
}

bool VibrateController::isRepeating() const { return repeat_ && !engine().RoutineDone(repeat_.id); }

grooble::Routine VibrateController::Repeat(int64_t milliseconds, int amplitude, float loopTime) {
    double elapsed = 0;
    while (true) {
        elapsed += loopTime;
        if (elapsed >= maxDuration) co_return;
        Vibrate(milliseconds, amplitude);
        co_await grooble::WaitForSeconds(loopTime);
    }
}

}  // namespace Base::Vibrate

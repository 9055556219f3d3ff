// The haptics service: one stored on/off setting ("IsOnVibrate", read on every
// use), a single vibration, and a repeat routine that vibrates every loopTime
// seconds for up to 3 s. Vibrations go through the engine's vibration client.
// A scene component reached through SceneSingleton<VibrateController>; the
// routine runs on its object. Main thread only.
#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Base::Vibrate {

class VibrateController : public grooble::Component {
public:
    static constexpr const char* OBSERVER_CHANGE_VIBRATE = "Change_Vibrate";
    static constexpr const char* KEY_VIBRATE = "IsOnVibrate";
    static constexpr double maxDuration = 3.0;  // seconds of a repeat routine

    bool IsOn() const;
    void IsOn(bool value);  // stored, announced and saved; the device is not touched

    void Vibrate(int64_t milliseconds, int amplitude);
    void VibrateLoop(int64_t milliseconds, int amplitude, float loopTime);
    void CancelVibrate();
    bool isRepeating() const;

private:
    grooble::Routine Repeat(int64_t milliseconds, int amplitude, float loopTime);
    grooble::RoutineHandle repeat_;
};

}  // namespace Base::Vibrate

using Base::Vibrate::VibrateController;

// Expiry of a parked pool instance: after `timeOut` seconds without a touch it is destroyed.
// The countdown runs on the tween clock (game time), so it also runs while the instance it
// sits on is inactive; an instance that is back in use is never destroyed by it.
#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

class TimePool : public grooble::Component {
public:
    double timeDeActive = 0;  // wall-clock seconds since 1970 of the last park or touch
    float timeOut = 15;       // seconds
    bool isStartTimeDown = false;
    grooble::Ref<grooble::GameObject> pooledInstance;  // the instance this countdown guards

    void Active();
    void DeActive(float timeOut);

protected:
    void OnDestroy() override;

private:
    void ScheduleCheck();
    void Check();
    grooble::TweenHandle countdown_;
};

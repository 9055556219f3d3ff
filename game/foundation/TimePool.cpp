/*
 * Parking stamps the wall clock and starts a single delayed check, which either destroys the
 * object, stands down because the instance is active, or schedules itself again.
 */
#include "game/foundation/TimePool.h"

#include "engine/core/Engine.h"
#include "game/foundation/ObjectPool.h"
#include "game/foundation/SceneSingleton.h"

void TimePool::Active() { timeDeActive = engine().time().WallClockNow(); }

void TimePool::DeActive(float newTimeOut) {
    timeDeActive = engine().time().WallClockNow();
    timeOut = newTimeOut;
    // A countdown already under way is kept; its next check reads the new stamp and timeout.
    if (isStartTimeDown) return;
    isStartTimeDown = true;
    ScheduleCheck();
}

void TimePool::ScheduleCheck() {
    grooble::Ref<TimePool> self(this);
    countdown_ = grooble::DOVirtual::DelayedCall(
        timeOut,
        [self] {
            if (TimePool* p = self.Get()) p->Check();
        },
        false);
}

void TimePool::Check() {
    grooble::GameObject* instance = pooledInstance.Get();
    if (instance && instance->activeSelf()) {
        // Taken back from the pool: the countdown must not destroy it under its user.
        isStartTimeDown = false;
        return;
    }
    // With a timeout of 15, a touch at 10 s makes the check at 15 s see only 5 s and wait another
    // full 15.
    if (engine().time().WallClockNow() - timeDeActive >= timeOut) {
        isStartTimeDown = false;
        if (auto* pool = DesignPattern::SceneSingleton<PoolingObject::Runtime::ObjectPool>::Instance())
            pool->DestroyGameObjectPool(&gameObject());
        else engine().Destroy(&gameObject());
        return;
    }
    ScheduleCheck();
}

void TimePool::OnDestroy() { countdown_.Kill(); }

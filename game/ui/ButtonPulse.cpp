/*
 * Each round pulses one button, then its last tween callback advances the index and asks the owner
 * for another round through again.
 */
#include "game/ui/ButtonPulse.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

using namespace grooble;

Routine ButtonPulse::Round(Component& owner, int& sttStart, const int& run, int count,
                           std::function<GameObject*(int)> button, Vec3 scaleTarget, std::function<void()> again) {
    co_await WaitForSeconds(kDelay);
    if (count <= 0) co_return;
    if (sttStart < 0 || sttStart >= count) sttStart = 0;
    Ref<Component> self(&owner);
    const int myRun = run;
    int* stt = &sttStart;
    const int* runNow = &run;
    // The tween callbacks outlive the routine: they check the owner and the run first.
    auto next = [self, stt, runNow, myRun, count, again] {
        // IsAlive must come first: runNow and stt point into the owner's fields.
        if (!self.IsAlive() || *runNow != myRun) return;
        *stt = (*stt + 1) % count;
        if (self->gameObject().activeInHierarchy() && self->enabled()) again();
    };
    GameObject* g = button(sttStart);
    if (!g || g->IsDestroyed()) {
        // Moves on without a pulse; the wait that opens the next round keeps a row of missing
        // buttons from looping without pause.
        next();
        co_return;
    }
    Ref<GameObject> target(g);
    DOScale(*target, scaleTarget, kHalf).OnComplete([target, next] {
        if (!target.IsAlive()) return next();
        DOScale(*target, Vec3{1, 1, 1}, kHalf).OnComplete(next);
    });
}

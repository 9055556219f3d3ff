/*
 * Runs one decaying wobble on an object's rotation together with a sound. The tween handle is the
 * only state: while it is active further refusals are ignored, and disabling the object ends it.
 */
#include "game/ui/RefuseShake.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"

using namespace grooble;

void RefuseShake::On(GameObject& target) {
    auto* shake = target.GetComponent<RefuseShake>();
    (shake ? *shake : target.AddComponent<RefuseShake>()).Refuse();
}

void RefuseShake::Refuse() {
    if (shaking()) return;
    Transform* t = &transform();
    tween_ = DOValue(this, 0, 1, kSeconds,
                     [t](float k) {
                         // The sine makes kSwings full swings while 1 - k fades them: at k = 1/12
                         // the sine is 1 and the angle 12 * 11/12 = 11 degrees, and at k = 1 it is
                         // 0.
                         t->localRotation = kDegrees * (1 - k) * float(std::sin(k * kSwings * 2 * std::numbers::pi));
                     })
                 .SetEase(Ease::Linear)
                 .OnComplete([t] { t->localRotation = 0; });
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->PlaySound(kSound, kVolume);
}

void RefuseShake::OnDisable() {
    // A hidden icon comes back upright.
    if (tween_.IsActive()) tween_.Kill(true);
    transform().localRotation = 0;
}

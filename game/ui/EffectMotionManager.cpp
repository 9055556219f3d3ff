/*
 * Effects are stored as component references and cast back to IEffectMotion for each call, so an
 * entry whose reference has gone null is skipped. The list is not refreshed after Awake.
 */
#include "game/ui/EffectMotionManager.h"

#include "engine/core/GameObject.h"
#include "game/ui/IEffectMotion.h"

void EffectMotionManager::Awake() {
    for (IEffectMotion* e : gameObject().GetComponentsInChildren<IEffectMotion>(true))
        if (auto* c = dynamic_cast<grooble::Component*>(e)) _effects.emplace_back(c);
}

void EffectMotionManager::OnEnable() {
    for (auto& r : _effects)
        if (auto* e = dynamic_cast<IEffectMotion*>(r.Get())) e->OnPlay();
}

void EffectMotionManager::OnDisable() {
    for (auto& r : _effects)
        if (auto* e = dynamic_cast<IEffectMotion*>(r.Get())) e->OnHide();
}

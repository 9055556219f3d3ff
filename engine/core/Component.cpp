/*
 * Forwards a component's queries to its owning GameObject, and its enable changes and coroutine
 * requests to the engine that object belongs to, so owner_ must be set before they are called.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"

namespace grooble {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }
const std::string& Component::name() const { return owner_->name(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !IsDestroyed() && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Only the flag changes here; later activation or EndBuild reads it and makes the callbacks.
    if (IsDestroyed() || !owner_->activeInHierarchy() || engine().building()) return;
    if (enabled) engine().AwakeAndEnable(*this);
    else engine().Disable(*this);
}

RoutineHandle Component::StartCoroutine(Routine routine) { return engine().StartRoutine(*this, std::move(routine)); }
void Component::StopCoroutine(RoutineHandle handle) { engine().StopRoutine(handle); }
void Component::StopAllCoroutines() { engine().StopRoutinesOf(*this); }

}  // namespace grooble

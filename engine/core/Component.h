// Base of every behaviour attached to a GameObject. The engine calls the lifecycle hooks
// in the documented frame order; components are owned by their GameObject. Main thread only.
#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace grooble {

class GameObject;
class Transform;
class Engine;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Runs the routine to its first suspension now; the rest runs in the routine phase of
    // later frames until it ends, this component is disabled or destroyed, or it is stopped.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

protected:
    friend class Engine;
    friend class GameObject;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable called and OnDisable not yet
    uint64_t createdFrame_ = 0;
    size_t registryIndex_ = 0;  // position in the engine's component list
};

}  // namespace grooble

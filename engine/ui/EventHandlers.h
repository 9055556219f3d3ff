// Pointer event data and the handler interfaces of the UI event system. A component receives
// an event by implementing the interface; the event system looks for it on the hit object and
// then its ancestors, and calls every such component of the first object that has one.
// Main thread only.
#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/UiScene.h"

namespace grooble {

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;       // screen pixels, y up
    Vec2 delta;          // screen pixels since the previous event of this pointer
    Vec2 pressPosition;  // screen pixels
    bool dragging = false;
    bool eligibleForClick = false;
    RaycastResult pointerCurrentRaycast;  // front-most hit at `position`
    RaycastResult pointerPressRaycast;    // front-most hit at the press
    Ref<GameObject> pointerPress;         // the object whose handler took the press (or the click target)
    Ref<GameObject> pointerClick;         // the click handler at or above the pressed object
    Ref<GameObject> pointerDrag;          // the object that receives drag events
    Ref<GameObject> pointerEnter;         // front-most object under the pointer
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};

namespace ExecuteEvents {

// Whether `g` itself carries an active, enabled component implementing H.
template <class H>
bool CanHandle(const GameObject& g) {
    for (auto& c : g.components())
        if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The object at or above `g` that handles H, or null.
template <class H>
GameObject* GetEventHandler(GameObject* g) {
    for (; g; g = g->parent())
        if (CanHandle<H>(*g)) return g;
    return nullptr;
}

// Calls `fn` on every handler of H on `g` (components in order); false when there was none.
template <class H, class Fn>
bool Execute(GameObject* g, Fn&& fn) {
    if (!g) return false;
    std::vector<Ref<Component>> targets;
    for (auto& c : g->components())
        if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    for (auto& t : targets)
        if (t.IsAlive() && t->isActiveAndEnabled()) fn(*dynamic_cast<H*>(t.Get()));
    return !targets.empty();
}

// Finds the handler at or above `g` and runs it there; returns the object that handled it.
template <class H, class Fn>
GameObject* ExecuteHierarchy(GameObject* g, Fn&& fn) {
    GameObject* target = GetEventHandler<H>(g);
    if (target) Execute<H>(target, fn);
    return target;
}

}  // namespace ExecuteEvents

}  // namespace grooble

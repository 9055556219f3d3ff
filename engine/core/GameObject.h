// A scene object: a name, an active flag, a Transform, components and children, all owned
// here. Other code holds Ref<GameObject>. Main thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace grooble {

// Declared only: Engine.h includes this header, so including it back would form a cycle.
class Engine;
class Scene;

class GameObject : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Engine& engine() const { return *engine_; }
    Scene* scene() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    // The transform as a UI rect (marks the object as laid out by anchors).
    Transform& rect() {
        transform_.isRect = true;
        return transform_;
    }

    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Moves this object under newParent (nullptr = scene root). With worldPositionStays the
    // world placement is kept.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const GameObject& ancestor) const;
    // Child by name, or a path of names separated by '/'.
    GameObject* Find(std::string_view path) const;
    // Names from the scene root, separated by '/'.
    std::string Path() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        // T's constructor runs before owner_ is set, so it cannot look up other components through
        // GetComponent; that works once AttachComponent has run.
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        // The dynamic_cast lets a query for a base class match derived ones. The earliest added
        // match wins, and destroyed components still in the list are passed over.
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object cuts off its whole branch unless includeInactive is set, even when it
        // is the one the search starts from.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        // The search starts at this object, so a component here hides one further up. Active flags
        // are not looked at.
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        // An object's own components come first, then each child's branch in sibling order; the
        // whole recursion appends to the same out.
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }
    void AttachComponent(std::unique_ptr<Component> c);

    Engine* engine_;
    std::string name_;
    // The object's own switch, kept apart from the effective state. It starts true, so
    // SetActive(true) on a fresh object returns at once.
    bool activeSelf_ = true;
    // Cached result of activeSelf_ combined with the parent's cached value, which counts as true
    // for a root. It starts false, so a fresh object is not active until the engine refreshes it.
    bool activeInHierarchy_ = false;
    bool dontDestroyOnLoad_ = false;
    // Gets a pointer back to this object, whose address must therefore stay fixed; tree edits move
    // the unique_ptr, not the object.
    Transform transform_{this};
    GameObject* parent_ = nullptr;
    // A root needs this set before SetParent or the sibling methods run, since they go straight to
    // scene_->roots_.
    Scene* scene_ = nullptr;  // set on roots; children use their root's
    std::vector<std::unique_ptr<Component>> components_;
    // Members are destroyed in reverse order, so children go before this object's components and
    // transform.
    std::vector<std::unique_ptr<GameObject>> children_;
};

// These bodies need the complete GameObject, hence their place after the class. They go through
// owner_, so the component must already be attached.
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

}  // namespace grooble

/*
 * Keeps the tree of game objects: parent links, sibling order, active flags and lookup by path. An
 * object is owned by its parent's children_ or, as a root, by its scene's roots_, and scene_ is
 * set on roots while descendants reach it by walking up. Changes that flip the effective active
 * state are passed to the engine, as are added components.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace grooble {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}
GameObject::~GameObject() = default;

Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // A root counts as having an active parent.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool was = activeInHierarchy_;
    bool now = parentActive && active;
    activeSelf_ = active;
    // Under an inactive parent, SetActive(true) changes activeSelf_ alone: `was` and `now` are
    // both false, so the engine is not called.
    if (was == now || IsDestroyed()) {
        activeInHierarchy_ = now;
        return;
    }
    engine_->OnActiveChanged(*this);  // on: flags, then Awake/OnEnable; off: OnDisable, then flags
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    // Refusing a new parent from this object's own subtree keeps the tree free of cycles, on which
    // the upward walks would never end.
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(*this))) return;
    // World values and the scene are read while the old parent is still linked, as they depend on
    // it.
    Vec3 worldPos = transform_.position();
    Vec2 worldScale = transform_.lossyScale();
    Scene* sceneNow = scene();

    std::unique_ptr<GameObject> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    // `self` holds ownership between the two lists; without it the erase would destroy this
    // object.
    self = std::move(*it);
    from.erase(it);

    parent_ = newParent;
    if (newParent) {
        scene_ = nullptr;
        newParent->children_.push_back(std::move(self));
    } else {
        scene_ = sceneNow;
        sceneNow->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        Vec2 parentScale = newParent ? newParent->transform_.lossyScale() : Vec2{1, 1};
        // World scale 2 under a parent of scale 4 gives local scale 0.5. A parent scale of 0 has
        // no answer, so the local scale is left alone.
        if (parentScale.x != 0) transform_.localScale.x = worldScale.x / parentScale.x;
        if (parentScale.y != 0) transform_.localScale.y = worldScale.y / parentScale.y;
        transform_.SetPosition(worldPos);
    }
    bool parentActive = newParent ? newParent->activeInHierarchy_ : true;
    if ((parentActive && activeSelf_) != activeInHierarchy_) engine_->OnActiveChanged(*this);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int current = GetSiblingIndex();
    if (current < 0) return;
    // The limit is size - 1 because the object is removed before it is inserted again. Moving A to
    // 2 in A B C D leaves B C D, then gives B C A D.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[static_cast<size_t>(current)]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(self));
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (g == &ancestor) return true;
    return false;
}

// Names are matched from the children down, so this object's own name is not part of the path. An
// empty path returns the object itself. Among equal names the first living sibling is taken, with
// no return to try the others.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* g = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : g->children_)
            if (!c->IsDestroyed() && c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        g = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(g);
}

std::string GameObject::Path() const {
    std::string p = name_;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return p;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->owner_ = this;
    // Taken before the move empties `c`; the component itself stays where it is on the heap.
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_->OnComponentAdded(ref);
}

}  // namespace grooble

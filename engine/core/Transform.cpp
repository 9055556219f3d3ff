/*
 * Works out where an object sits from its own fields and its chain of parents. Rect transforms
 * derive size and local position from anchors, pivot and the parent's rect; others use their
 * stored values. Local results feed the matrices, and world values come from walking up the
 * parents. Nothing is cached, so a change to a parent shows in the next query, at the cost of a
 * fresh walk.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace grooble {
namespace {
const Transform* RectParent(const Transform& t) {
    GameObject* p = t.gameObject().parent();
    return p && p->transform().isRect ? &p->transform() : nullptr;
}
}  // namespace

// Recurses up through rect parents. With anchors 0 to 1, a parent 200 wide and sizeDelta -20, the
// width is 180; without a rect parent, sizeDelta is the whole size.
Vec2 Transform::size() const {
    if (!isRect) return sizeDelta;
    const Transform* p = RectParent(*this);
    Vec2 parentSize = p ? p->size() : Vec2{};
    return {(anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x,
            (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y};
}

// Relative to the pivot, which is the origin: width 200 and pivot 0.5 give x = -100.
Rect Transform::rect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec3 Transform::ResolvedLocalPosition() const {
    if (!isRect) return localPosition;
    const Transform* p = RectParent(*this);
    if (!p) return {anchoredPosition.x, anchoredPosition.y, localPosition.z};
    Rect pr = p->rect();
    // The anchor reference point: where the pivot sits when anchoredPosition is zero.
    float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    // `pr` is measured from the parent's pivot, so the result is too, matching the space the
    // parent's matrix expects.
    return {pr.x + ax * pr.width + anchoredPosition.x, pr.y + ay * pr.height + anchoredPosition.y, localPosition.z};
}

Affine2 Transform::LocalMatrix() const {
    Vec3 p = ResolvedLocalPosition();
    return Affine2::TRS({p.x, p.y}, localRotation, {localScale.x, localScale.y});
}

Affine2 Transform::WorldMatrix() const {
    Affine2 m = LocalMatrix();
    // Each ancestor multiplies from the left so that it applies after everything below it.
    for (GameObject* g = owner_->parent(); g; g = g->parent()) m = g->transform().LocalMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    Vec2 p = WorldMatrix().Apply({0, 0});
    float z = ResolvedLocalPosition().z;
    // Depth is a plain sum; parent scale and rotation do not affect it.
    for (GameObject* g = owner_->parent(); g; g = g->parent()) z += g->transform().ResolvedLocalPosition().z;
    return {p.x, p.y, z};
}

void Transform::SetPosition(Vec3 world) {
    Affine2 parentWorld;
    float parentZ = 0;
    if (GameObject* p = owner_->parent()) {
        parentWorld = p->transform().WorldMatrix();
        parentZ = p->transform().position().z;
    }
    Vec2 local = parentWorld.Inverse().Apply({world.x, world.y});
    SetLocalPosition({local.x, local.y, world.z - parentZ});
}

void Transform::SetLocalPosition(Vec3 local) {
    if (isRect) {
        Vec3 current = ResolvedLocalPosition();
        // Moves by the difference, which leaves the anchors and their reference point untouched.
        anchoredPosition += Vec2{local.x - current.x, local.y - current.y};
        localPosition.z = local.z;
    } else {
        localPosition = local;
    }
}

// Multiplies scales per axis and ignores rotation, so it is not exact under rotated, unevenly
// scaled parents.
Vec2 Transform::lossyScale() const {
    Vec2 s{localScale.x, localScale.y};
    for (GameObject* g = owner_->parent(); g; g = g->parent()) {
        s.x *= g->transform().localScale.x;
        s.y *= g->transform().localScale.y;
    }
    return s;
}

void Transform::StretchToParent() {
    isRect = true;
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

void Transform::SetSize(Vec2 s) {
    Vec2 current = size();
    // The parent's share of the size stays fixed, so shifting sizeDelta by the difference is
    // enough: from 180 to 100, -20 becomes -100.
    sizeDelta += s - current;
}

}  // namespace grooble

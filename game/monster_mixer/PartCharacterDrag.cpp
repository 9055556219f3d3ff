/*
 * Lets a part be moved but holds it against the body. A pick puts it back at home_, fits its
 * collider to the drawing and has FindReach work out where its centre may go; LateUpdate then
 * clamps the position to that area. A PART_COMPLETED event disables the collider, which ends the
 * clamping too.
 */
#include "game/monster_mixer/PartCharacterDrag.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "game/monster_mixer/WorldSkeletonDrawer.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"

using namespace grooble;

BoxCollider2D* PartCharacterDrag::Collider() { return gameObject().GetComponentInChildren<BoxCollider2D>(true); }

void PartCharacterDrag::Awake() {
    PartCharacterControl::Awake();
    home_ = transform().localPosition;
}

void PartCharacterDrag::Start() {
    PartCharacterControl::Start();
    completedSub_ =
        Observer::Instance().Subscribe(ObserverKey::PART_COMPLETED, this, &PartCharacterDrag::OnCompletedPart);
}

void PartCharacterDrag::OnActivePart() {
    transform().localPosition = home_;  // a new pick starts where the template puts it
    // Cleared before the early returns below, so a pick that cannot be measured leaves no reach of
    // the previous skin and LateUpdate does nothing.
    reach_.reset();
    BoxCollider2D* c = Collider();
    if (!c) return;
    c->SetEnabled(true);
    // The touch area follows the picked skin's drawing (world units), at least a finger wide.
    SkeletonAnimation* skeleton = skeletonAnimation.Get();
    Rect bounds;
    if (!skeleton || !WorldSkeletonDrawer::LocalBounds(*skeleton, bounds)) return;
    const Vec2 centre{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    centre_ = centre;
    FindReach(bounds);
    c->size = {std::max(bounds.width, kMinTouchSize), std::max(bounds.height, kMinTouchSize)};
    // The centre is applied once: as the offset when the collider sits on the part itself,
    // otherwise by moving the child with a zero offset.
    if (&c->gameObject() == &gameObject()) {
        c->offset = centre;
    } else {
        c->offset = {};
        c->transform().localPosition = {centre.x, centre.y, 0};
    }
}

// The body's drawing grown by half the part's size: a centre inside it keeps the two touching.
void PartCharacterDrag::FindReach(const Rect& ownBounds) {
    GameObject* frame = gameObject().parent();
    if (!frame) return;
    for (const auto& child : frame->children()) {
        auto* part = child->GetComponent<PartCharacterControl>();
        if (!part || part->partType != ObjectState::Body || !part->skeletonAnimation) continue;
        Rect body;
        if (!WorldSkeletonDrawer::LocalBounds(*part->skeletonAnimation, body)) return;
        const Vec3 at = child->transform().localPosition;
        const float halfW = ownBounds.width / 2, halfH = ownBounds.height / 2;
        // With a body from x -2 to 2 and a part 1 wide, the centre may go from -2.5 to 2.5; at
        // -2.5 the part spans -3 to -2 and just meets the body.
        reach_ = Rect{body.x + at.x - halfW, body.y + at.y - halfH, body.width + 2 * halfW, body.height + 2 * halfH};
        return;
    }
}

void PartCharacterDrag::LateUpdate() {
    if (!reach_) return;
    const BoxCollider2D* c = Collider();
    if (!c || !c->enabled()) return;
    Vec3 p = transform().localPosition;
    const Rect& r = *reach_;
    // The clamp works on the drawing's centre, then converts back to a position: with centre_.x
    // 0.5, p.x 3 and a right edge of 2.5, 3.5 becomes 2.5 and x becomes 2.
    const float x = std::clamp(centre_.x + p.x, r.x, r.x + r.width) - centre_.x;
    const float y = std::clamp(centre_.y + p.y, r.y, r.y + r.height) - centre_.y;
    if (x == p.x && y == p.y) return;
    p.x = x;
    p.y = y;
    transform().localPosition = p;
}

void PartCharacterDrag::OnCompletedPart(const ObserverData&) {
    if (BoxCollider2D* c = Collider()) c->SetEnabled(false);
}

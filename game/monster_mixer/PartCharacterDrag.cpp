/*
 * Switches a part's box collider on when the part becomes active and off when PART_COMPLETED
 * arrives, and fits it to the skeleton's current drawing. Start subscribes to the event and
 * OnDestroy unsubscribes, with one flag keeping the two paired.
 */
#include "game/monster_mixer/PartCharacterDrag.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "game/monster_mixer/WorldSkeletonDrawer.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"

using namespace grooble;

BoxCollider2D* PartCharacterDrag::Collider() { return gameObject().GetComponentInChildren<BoxCollider2D>(true); }

void PartCharacterDrag::Start() {
    PartCharacterControl::Start();
    Observer::Instance().AddObserver(ObserverKey::PART_COMPLETED, CallBackObserver(this, &PartCharacterDrag::OnCompletedPart));
    subscribedCompleted_ = true;
}

void PartCharacterDrag::OnDestroy() {
    // An object destroyed before Start ran has not subscribed, so there is nothing to remove.
    if (subscribedCompleted_)
        Observer::Instance().RemoveObserver(ObserverKey::PART_COMPLETED,
                                            CallBackObserver(this, &PartCharacterDrag::OnCompletedPart));
    subscribedCompleted_ = false;
    PartCharacterControl::OnDestroy();
}

void PartCharacterDrag::OnActivePart() {
    BoxCollider2D* c = Collider();
    if (!c) return;
    c->SetEnabled(true);
    // The touch area follows the picked skin's drawing (world units), at least a finger wide.
    SkeletonAnimation* skeleton = skeletonAnimation.Get();
    Rect bounds;
    // With nothing to measure, the collider stays enabled at the size and place it already had.
    if (!skeleton || !WorldSkeletonDrawer::LocalBounds(*skeleton, bounds)) return;
    const Vec2 centre{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    c->size = {std::max(bounds.width, kMinTouchSize), std::max(bounds.height, kMinTouchSize)};
    // A collider on this object can only shift by its offset. One on a child moves the child
    // instead, and its offset is cleared so the centre is not counted twice.
    if (&c->gameObject() == &gameObject()) {
        c->offset = centre;
    } else {
        c->offset = {};
        c->transform().localPosition = {centre.x, centre.y, 0};
    }
}

void PartCharacterDrag::OnCompletedPart(const ObserverData&) {
    if (BoxCollider2D* c = Collider()) c->SetEnabled(false);
}

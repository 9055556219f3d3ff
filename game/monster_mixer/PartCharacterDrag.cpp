#include "game/monster_mixer/PartCharacterDrag.h"

#include "engine/core/GameObject.h"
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
    if (subscribedCompleted_)
        Observer::Instance().RemoveObserver(ObserverKey::PART_COMPLETED,
                                            CallBackObserver(this, &PartCharacterDrag::OnCompletedPart));
    subscribedCompleted_ = false;
    PartCharacterControl::OnDestroy();
}

void PartCharacterDrag::OnActivePart() {
    if (BoxCollider2D* c = Collider()) c->SetEnabled(true);
}

void PartCharacterDrag::OnCompletedPart(const ObserverData&) {
    if (BoxCollider2D* c = Collider()) c->SetEnabled(false);
}

// A part of the building view the player may move: touchable (its box collider enabled) from a
// pick of its type until the next Next ("PartCompleted"). The move itself is the
// WorldDragFollower on the same object, which follows the finger in world units through the
// scene camera while the collider is enabled; this code only switches the collider.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/ui/BoxCollider2D.h"
#include "game/monster_mixer/PartCharacterControl.h"

class PartCharacterDrag : public PartCharacterControl {
public:
    // The first box collider on the part or its children (null when the template has none).
    grooble::BoxCollider2D* Collider();

protected:
    void Start() override;
    void OnActivePart() override;
    void OnDestroy() override;

private:
    void OnCompletedPart(const grooble::ObserverData& data);
    bool subscribedCompleted_ = false;
};

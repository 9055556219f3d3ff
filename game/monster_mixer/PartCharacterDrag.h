// A part of the building view the player may move: touchable (its box collider enabled) from a
// pick of its type until the next Next ("PartCompleted"). The move itself is the
// WorldDragFollower on the same object, which follows the finger in world units through the
// scene camera while the collider is enabled; this code switches the collider, and on a pick
// fits it (on its own child "Touch", which scripts drag by) to the picked skin's drawing.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/ui/BoxCollider2D.h"
#include "game/monster_mixer/PartCharacterControl.h"

class PartCharacterDrag : public PartCharacterControl {
public:
    static constexpr float kMinTouchSize = 1.2f;  // world units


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

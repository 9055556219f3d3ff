// A part of the building view the player may move: touchable (its box collider enabled) from a
// pick of its type until the next Next ("PartCompleted"). The move itself is the
// WorldDragFollower on the same object, which follows the finger in world units through the
// scene camera while the collider is enabled; this code switches the collider, and on a pick
// fits it (on its own child "Touch", which scripts drag by) to the picked skin's drawing.
// Every pick puts the part back in its default place, and the part is kept within reach of the
// body: its drawing always touches the body's (a drag past that stops at the edge).
// Owned by its GameObject; main thread only.
#pragma once
#include <optional>

#include "engine/core/Subscription.h"
#include "engine/ui/BoxCollider2D.h"
#include "game/monster_mixer/PartCharacterControl.h"

class PartCharacterDrag : public PartCharacterControl {
public:
    static constexpr float kMinTouchSize = 1.2f;  // world units

    // The first box collider on the part or its children (null when the template has none).
    grooble::BoxCollider2D* Collider();

    // Where the part's centre may go (its parent's frame, world units), once the body is known.
    const std::optional<grooble::Rect>& reach() const { return reach_; }

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnActivePart() override;

private:
    void OnCompletedPart(const grooble::ObserverData& data);
    void FindReach(const grooble::Rect& ownBounds);
    grooble::Subscription completedSub_;
    grooble::Vec3 home_{};    // the template's place of the part
    grooble::Vec2 centre_{};  // the picked skin's drawing centre, the part's own frame
    std::optional<grooble::Rect> reach_;
};

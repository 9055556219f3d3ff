// The root of the building view: a copy of the monster template in world space, one part per
// part type. Reads its parts into a saved monster when the player is done. Made and destroyed
// by GamePlayModeMixMonsters; owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "game/monsters/DataMix.h"
#include "game/monster_mixer/PartCharacterControl.h"

class CharactersMixController : public grooble::Component {
public:
    std::vector<grooble::Ref<PartCharacterControl>> parts;  // at most one per part type

    // A new monster (id 0, no beat) with the picked part of every part type and its local
    // position (world units); parts never picked are left out.
    CharactersMixInfo OnMixCompleted() const;

protected:
    void Awake() override;
};

/*
 * Gathers the part controls below its object once, then turns those holding picked data into a
 * monster record keyed by part type.
 */
#include "game/monster_mixer/CharactersMixController.h"

#include "engine/core/GameObject.h"

using namespace grooble;

void CharactersMixController::Awake() {
    // Parts already listed are kept; the search runs only for an empty list.
    if (!parts.empty()) return;
    for (PartCharacterControl* p : gameObject().GetComponentsInChildren<PartCharacterControl>(true))
        parts.emplace_back(p);
}

CharactersMixInfo CharactersMixController::OnMixCompleted() const {
    CharactersMixInfo info;
    for (const Ref<PartCharacterControl>& ref : parts) {
        const PartCharacterControl* part = ref.Get();
        if (!part || !part->GetPartData()) continue;
        const Vec3 p = part->transform().localPosition;
        // Of two parts sharing a type, the one later in the list would win.
        info.partsCharacters[part->partType] = PartCharacterInfo{.partType = part->partType,
                                                                 .partName = part->GetPartData()->partName,
                                                                 .positionX = p.x,
                                                                 .positionY = p.y,
                                                                 .positionZ = p.z};
    }
    return info;
}

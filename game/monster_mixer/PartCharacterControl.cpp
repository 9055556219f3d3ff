/*
 * Dresses one part's skeleton from the picks sent on the event bus. Awake finds a skeleton if none
 * is set and Start subscribes; from then on OnUpdatePart stores a pick of its own type, changes
 * the skin and calls the OnActivePart hook for subclasses.
 */
#include "game/monster_mixer/PartCharacterControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"

using namespace grooble;

void PartCharacterControl::Awake() {
    if (!skeletonAnimation) skeletonAnimation = gameObject().GetComponentInChildren<SkeletonAnimation>(true);
}

void PartCharacterControl::Start() {
    selectPartSub_ =
        Observer::Instance().Subscribe(ObserverKey::SELECT_PART, this, &PartCharacterControl::OnUpdatePart);
}

void PartCharacterControl::OnUpdatePart(const ObserverData& data) {
    const auto* element = std::any_cast<PartElementData>(&data);
    if (!element) return;
    SkeletonAnimation* skeleton = skeletonAnimation.Get();
    if (skeleton && !skeleton->valid()) skeleton->Initialize(false);
    if (element->idPart == partType) {
        partElementData = *element;
        skinName = element->partName;
        if (skeleton) {
            std::string error;
            // The naming ties keep a skin per choice; a broken one is logged and the old skin stays.
            if (!skeleton->SetSkin(element->partName, &error)) Log::Error(error);
            skeleton->SetToSetupPose();
        }
        OnActivePart();
    }
    // This stands outside the type check: a Head part skips the block above for a Music pick, yet
    // still loops the animation named by partName.
    if (element->idPart == ObjectState::Music && skeleton) skeleton->SetAnimation(0, element->partName, true);
}

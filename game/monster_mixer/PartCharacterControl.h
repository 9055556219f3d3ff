// One part of the building view: a world-space skeleton of one part type. It hears every pick
// of the Mix Monsters mode on the event bus ("SelectPart"): a pick of its type dresses it in the
// picked skin; a beat pick sets it dancing the beat, whatever its type. Owned by its GameObject
// inside the building view (CharactersMixController); main thread only.
#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/foundation/CallBackObserver.h"
#include "game/monsters/DataModeMixMonsters.h"

class PartCharacterControl : public grooble::Component {
public:
    ObjectState partType = ObjectState::Head;
    grooble::Ref<grooble::SkeletonAnimation> skeletonAnimation;
    std::optional<PartElementData> partElementData;  // none until the first pick of its type
    std::string skinName;

    ObjectState GetPartType() const { return partType; }
    const PartElementData* GetPartData() const { return partElementData ? &*partElementData : nullptr; }

protected:
    void Awake() override;
    void Start() override;
    virtual void OnActivePart() {}

private:
    void OnUpdatePart(const grooble::ObserverData& data);
    grooble::Subscription selectPartSub_;
};

// One part of a monster display: a UI skeleton showing one part type of a saved monster.
// Displays sit in the picker items, the completion popup and the Mix Beats palette and
// performers, laid out around a common origin that stands for the building view's root; a
// saved position in world units shows at 100 UI units per world unit. Owned by its
// GameObject; main thread only.
#pragma once
#include <span>
#include <string>

#include "engine/core/Component.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "game/monsters/DataMix.h"

class PartCharactersMixDisplay : public grooble::Component {
public:
    static constexpr float kUiUnitsPerWorldUnit = 100;

    ObjectState type = ObjectState::Head;
    grooble::Ref<grooble::SkeletonGraphic> skeletonGraphic;

    // Dresses (falling back to the skeleton's first skin when it lacks `info.partName`), resets
    // the pose, starts `anim` when given, and places the part at the saved position × 100
    // (Z unscaled).
    void OnInit(const PartCharacterInfo& info, const std::string* anim);
    // The skin named `skinName`, then the setup pose; no fallback (a missing skin is logged).
    void OnChangeSkin(const std::string& skinName);
    // `anim` on track 0, looping, from its start.
    void OnChangeAnimation(const std::string& anim);

protected:
    void Awake() override;
};

// Fills every display whose type the monster has; the others keep the template's look and place.
void FillMonsterDisplay(std::span<const grooble::Ref<PartCharactersMixDisplay>> displays,
                        const CharactersMixInfo& monster, const std::string* anim);

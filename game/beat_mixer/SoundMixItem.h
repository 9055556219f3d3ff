// One Mix Beats slot: the shared slot core (StageSlotCore) with this stage's placeholder,
// which rests at Y 150 and hides while a monster stands in the slot, and the slot's button
// that leaves for Mix Monsters to make a new monster. Its performer is a CharacterMixController,
// sounding at the slot's place in the row (a saved monster has no pan of its own). Owned by its
// GameObject; main thread only.
#pragma once
#include "game/stage_core/StageSlotCore.h"
#include "game/ui/UIButton.h"

class CharacterMixController;
struct CharactersMixInfo;

class SoundMixItem : public StageSlotCore {
public:
    static constexpr float kRestY = 150.f;  // UI units, the placeholder's place in an empty slot

    grooble::Ref<UIButton> btnClickChangeModeMixMonster;

    void AssignItem(const CharactersMixInfo* itemData, DraggableComponent* draggableItem);
    void ShowDefault(bool value, bool isSortingOrder) override;
    CharacterMixController* CurrentCharacterItemController() const;

protected:
    void Awake() override;
    StagePerformerCore* PerformerOf(grooble::GameObject& copy) const override;
};

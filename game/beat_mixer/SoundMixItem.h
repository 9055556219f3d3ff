// One Mix Beats slot: the shared slot core (StageSlotCore) with this stage's placeholder,
// which rests at Y 150 and hides while a monster stands in the slot, and the slot's button
// that leaves for Mix Monsters to make a new monster. Owned by its GameObject; main thread only.
#pragma once
#include "game/stage_core/StageSlotCore.h"
#include "game/ui/UIButton.h"

class CharacterMixController;
class CharactersModeMixBeatsController;
struct CharactersMixInfo;

class SoundMixItem : public StageSlotCore<CharactersModeMixBeatsController, CharacterMixController, CharactersMixInfo> {
public:
    static constexpr float kRestY = 150.f;  // UI units, the placeholder's place in an empty slot

    grooble::Ref<UIButton> btnClickChangeModeMixMonster;

    void ShowDefault(bool value, bool isSortingOrder) override;

protected:
    void Awake() override;
};

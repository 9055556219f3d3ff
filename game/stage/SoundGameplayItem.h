// One music-stage slot: the shared slot core (StageSlotCore) with the music stage's
// placeholder, which rests at Y 0 and steps behind the performer through its own canvas's
// sorting rather than hiding. Its performer is a CharacterItemController, sounding at its
// level item's `pan`. Owned by its GameObject; main thread only.
#pragma once
#include "engine/ui/Canvas.h"
#include "game/stage_core/StageSlotCore.h"

class CharacterItemController;
struct GroobleLevelItem;

class SoundGameplayItem : public StageSlotCore {
public:
    grooble::Ref<grooble::Canvas> placeHolderCanvas;

    void AssignItem(const GroobleLevelItem* itemData, DraggableComponent* draggableItem);
    void ShowDefault(bool value, bool isSortingOrder) override;
    CharacterItemController* CurrentCharacterItemController() const;

protected:
    StagePerformerCore* PerformerOf(grooble::GameObject& copy) const override;
};

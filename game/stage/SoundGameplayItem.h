// One music-stage slot: the shared slot core (StageSlotCore) with the music stage's
// placeholder, which rests at Y 0 and steps behind the performer through its own canvas's
// sorting rather than hiding. Owned by its GameObject; main thread only.
#pragma once
#include "engine/ui/Canvas.h"
#include "game/stage_core/StageSlotCore.h"

class CharacterItemController;
class MusicGameplayManager;
struct GroobleLevelItem;

class SoundGameplayItem : public StageSlotCore<MusicGameplayManager, CharacterItemController, GroobleLevelItem> {
public:
    grooble::Ref<grooble::Canvas> placeHolderCanvas;

    void ShowDefault(bool value, bool isSortingOrder) override;
};

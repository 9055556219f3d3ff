#include "game/stage/SoundGameplayItem.h"

#include "game/stage/CharacterItemController.h"
#include "game/stage_core/GroobleLevelItem.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage_core/StageSlotCore.inl"

using namespace grooble;

template class StageSlotCore<MusicGameplayManager, CharacterItemController, GroobleLevelItem>;

void SoundGameplayItem::ShowDefault(bool value, bool isSortingOrder) {
    Canvas* canvas = placeHolderCanvas.Get();
    GameObject* placeholder = defaultSound.Get();
    if (value) {
        if (canvas) canvas->overrideSorting = false;
        if (placeholder) DOLocalMoveY(*placeholder, 0.f, kSlideSeconds);
    } else {
        if (isSortingOrder && canvas) {
            canvas->overrideSorting = true;
            canvas->sortingOrder = -1;
        }
        if (placeholder) DOLocalMoveY(*placeholder, kHiddenY, kSlideSeconds);
    }
}

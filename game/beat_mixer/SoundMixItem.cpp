#include "game/beat_mixer/SoundMixItem.h"

#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/stage_core/ModeSwitch.h"
#include "game/stage_core/StageSlotCore.inl"

using namespace grooble;

template class StageSlotCore<CharactersModeMixBeatsController, CharacterMixController, CharactersMixInfo>;

void SoundMixItem::Awake() {
    StageSlotCore::Awake();
    if (UIButton* b = btnClickChangeModeMixMonster.Get())
        b->SetUpEvent([] {
            if (auto* menu = DesignPattern::SceneSingleton<ModeSwitch>::Instance()) menu->OnClickMixMonsterHandler();
        }, true);
}

void SoundMixItem::ShowDefault(bool value, bool isSortingOrder) {
    GameObject* placeholder = defaultSound.Get();
    if (!placeholder) return;
    if (value) {
        placeholder->SetActive(true);
        DOLocalMoveY(*placeholder, kRestY, kSlideSeconds);
    } else {
        if (isSortingOrder) placeholder->SetActive(false);
        DOLocalMoveY(*placeholder, kHiddenY, kSlideSeconds);
    }
}

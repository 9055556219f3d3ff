/*
 * Runs the buttons, the monster display and the sounds of the popup. Awake wires the buttons,
 * InitializePopup plays the first sound and fills the displays, and OnOpenPopup starts the
 * coroutine that later begins the loop. Each button handler calls its menu or bar, if there is one
 * in the scene, and then leaves through HidePopup, where the sounds are ended.
 */
#include "game/monster_mixer/PopupCompletedMixCharacters.h"

#include "engine/core/GameObject.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/stage_core/MenuTapGameController.h"
#include "game/stage_core/ModeSwitch.h"

using namespace grooble;

void PopupCompletedMixCharacters::Awake() {
    BasePopup::Awake();
    if (UIButton* b = btnOneMore.Get()) b->SetUpEvent([this] { OnOneMore(); }, true);
    if (UIButton* b = btnMixBeats.Get()) b->SetUpEvent([this] { OnMixBeats(); }, true);
    if (UIButton* b = btnBackHome.Get()) b->SetUpEvent([this] { OnBackHome(); }, true);
}

void PopupCompletedMixCharacters::InitializePopup(const std::any& data) {
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->PlaySound("ID_37", 1);
    // The pointer form of any_cast gives null for empty data or another type; the displays then
    // stay as they are, though the sound has been played.
    if (const auto* monster = std::any_cast<CharactersMixInfo>(&data))
        FillMonsterDisplay(partCharactersMixDisplay, *monster, &monster->soundID);
}

void PopupCompletedMixCharacters::OnOpenPopup(bool isOverride, int sortOrder) {
    BasePopup::OnOpenPopup(isOverride, sortOrder);
    StartCoroutine(DelayStartSound());
}

Routine PopupCompletedMixCharacters::DelayStartSound() {
    co_await WaitForSeconds(kLoopDelay);
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->PlaySoundLoop("ID_39", 1);
}

void PopupCompletedMixCharacters::HidePopup(EndCallback endHide_, bool isActive) {
    // The coroutine goes first: a DelayStartSound still waiting would otherwise start the loop
    // after StopSoundLoop had already run.
    StopAllCoroutines();
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->StopSoundLoop();
    BasePopup::HidePopup(std::move(endHide_), isActive);
}

void PopupCompletedMixCharacters::OnOneMore() {
    if (auto* menu = DesignPattern::SceneSingleton<ModeSwitch>::Instance()) menu->OnClickMixMonsterHandler();
    HidePopup({}, false);
}

void PopupCompletedMixCharacters::OnMixBeats() {
    if (auto* menu = DesignPattern::SceneSingleton<ModeSwitch>::Instance()) menu->OnClickMixBeatsHandler();
    HidePopup({}, false);
}

void PopupCompletedMixCharacters::OnBackHome() {
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(true);
    HidePopup({}, false);
}

// The settings popup: three switches (music, sound effects, haptics), each a pair of buttons of
// which exactly the one showing the stored state is visible. The switches live in SoundController
// ("IsOnMusic", "IsOnSFX") and VibrateController ("IsOnVibrate"); the popup never caches them.
// Built from "Assets/Popup/SettingPopup.prefab"; owned by PopupUI; main thread only.
#pragma once
#include "game/ui/BasePopup.h"
#include "game/ui/UIButton.h"

class SettingPopup : public BasePopup {
public:
    grooble::Ref<UIButton> btnClickOnMusic;
    grooble::Ref<UIButton> btnClickOffMusic;
    grooble::Ref<UIButton> btnClickOnSound;
    grooble::Ref<UIButton> btnClickOffSound;
    grooble::Ref<UIButton> btnClickOnHaptic;
    grooble::Ref<UIButton> btnClickOffHaptic;

    void InitializePopup(const std::any& data) override;
    void ReSetUI();
    void OnClickOnMusic();
    void OnClickOffMusic();
    void OnClickOnSound();
    void OnClickOffSound();
    void OnClickOnHaptic();
    void OnClickOffHaptic();
    void HidePopup(EndCallback endHide_, bool isActive) override;

protected:
    void Start() override;
};

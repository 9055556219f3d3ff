// The settings popup: four switches (music, sound effects, haptics, reminders), each a pair of
// buttons of which exactly the one showing the stored state is visible. The switches live in
// SoundController ("IsOnMusic", "IsOnSFX"), VibrateController ("IsOnVibrate") and
// NotificationLocal ("IsOnReminders"); reminders show as on only while the notification
// permission is granted too, and switching them on asks for it (from the player's press, as
// browsers require). Reminders are stored as on only once the permission is granted; while it
// is blocked the switch stays off, is stored off and a note under it says why.
// The popup never caches them.
// Built from "Assets/Popup/SettingPopup.prefab"; owned by PopupUI; main thread only.
#pragma once
#include "engine/ui/Text.h"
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
    grooble::Ref<UIButton> btnClickOnReminders;
    grooble::Ref<UIButton> btnClickOffReminders;
    grooble::Ref<grooble::Text> txtRemindersNote;  // shown while notifications are blocked
    grooble::Ref<UIButton> btnLatency;             // opens the latency test (LatencyPopup)
    grooble::Ref<UIButton> btnCredits;             // opens the content credits (CreditsPopup)
    static constexpr const char* kRemindersBlocked =
        "Notifications are blocked for this game: allow them in your browser or system settings.";

    void InitializePopup(const std::any& data) override;
    void ReSetUI();
    void OnClickOnMusic();
    void OnClickOffMusic();
    void OnClickOnSound();
    void OnClickOffSound();
    void OnClickOnHaptic();
    void OnClickOffHaptic();
    void OnClickOnReminders();
    void OnClickOffReminders();
    void OnClickLatency();
    void OnClickCredits();
    void HidePopup(EndCallback endHide_, bool isActive) override;

protected:
    void Start() override;
    // The browser answers the permission request later: the reminders pair follows it.
    void Update() override;

private:
    void OnPermissionAnswered();

    int shownPermission_ = -1;
    bool remindersAsked_ = false;  // the player switched them on; the permission's answer decides
};

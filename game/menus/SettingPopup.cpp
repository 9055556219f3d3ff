/*
 * Shows on/off settings as button pairs and passes each press to the service that holds the
 * setting, then redraws from the services through ReSetUI. Switching reminders on is the one
 * change that may finish later: the press sets remindersAsked_ and may request the permission, and
 * OnPermissionAnswered stores the outcome, either within the same press or from Update once the
 * permission has changed.
 */
#include "game/menus/SettingPopup.h"

#include "game/menus/CreditsPopup.h"
#include "game/menus/LatencyPopup.h"
#include "game/ui/PopupUI.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/foundation/VibrateController.h"
#include "game/services/NotificationAndroid.h"
#include "game/services/NotificationLocal.h"

namespace {
// Either button may be unset; the other still follows the state.
void ShowPair(const grooble::Ref<UIButton>& on, const grooble::Ref<UIButton>& off, bool isOn) {
    if (on) on->gameObject().SetActive(isOn);
    if (off) off->gameObject().SetActive(!isOn);
}
SoundController* Sound() { return DesignPattern::SceneSingleton<SoundController>::Instance(); }
VibrateController* Haptics() { return DesignPattern::SceneSingleton<VibrateController>::Instance(); }
// The reminders are optional here: a scene without them shows the pair as it is, silently.
NotificationLocal* Reminders(grooble::Engine& e) { return e.FindObjectOfType<NotificationLocal>(); }
NotificationAndroid* ReminderLayer(grooble::Engine& e) { return e.FindObjectOfType<NotificationAndroid>(); }
}  // namespace

void SettingPopup::Start() {
    grooble::Ref<SettingPopup> self(this);
    auto bind = [&self](const grooble::Ref<UIButton>& button, void (SettingPopup::*handler)()) {
        if (button)
            button->SetUpEvent(
                [self, handler] {
                    // Checked at press time, so a press that comes after the popup is gone does
                    // nothing.
                    if (self.IsAlive()) (self.Get()->*handler)();
                },
                true);
    };
    bind(btnClickOnMusic, &SettingPopup::OnClickOnMusic);
    bind(btnClickOffMusic, &SettingPopup::OnClickOffMusic);
    bind(btnClickOnSound, &SettingPopup::OnClickOnSound);
    bind(btnClickOffSound, &SettingPopup::OnClickOffSound);
    bind(btnClickOnHaptic, &SettingPopup::OnClickOnHaptic);
    bind(btnClickOffHaptic, &SettingPopup::OnClickOffHaptic);
    bind(btnClickOnReminders, &SettingPopup::OnClickOnReminders);
    bind(btnClickOffReminders, &SettingPopup::OnClickOffReminders);
    bind(btnLatency, &SettingPopup::OnClickLatency);
    bind(btnCredits, &SettingPopup::OnClickCredits);
}

// The test takes this popup's place.
void SettingPopup::OnClickLatency() {
    // The next popup is shown right after this call rather than from the end callback, which is
    // left empty.
    HidePopup({}, false);
    if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->ShowPopup<LatencyPopup>();
}

void SettingPopup::OnClickCredits() {
    HidePopup({}, false);
    if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->ShowPopup<CreditsPopup>();
}

void SettingPopup::InitializePopup(const std::any&) { ReSetUI(); }

void SettingPopup::ReSetUI() {
    // A missing service is logged by the accessor; its pair is left as it is.
    if (SoundController* sound = Sound()) {
        ShowPair(btnClickOnMusic, btnClickOffMusic, sound->IsOnMusic());
        ShowPair(btnClickOnSound, btnClickOffSound, sound->IsOnSoundEffect());
    }
    if (VibrateController* haptics = Haptics()) ShowPair(btnClickOnHaptic, btnClickOffHaptic, haptics->IsOn());
    NotificationLocal* reminders = Reminders(engine());
    NotificationAndroid* layer = ReminderLayer(engine());
    // Both components are needed: one holds the player's choice, the other knows the permission.
    // With either absent, the pair and the note stay untouched.
    if (reminders && layer) {
        const grooble::NotificationPermission permission = layer->Permission();
        // Remembered so that Update can tell when the permission no longer matches what is drawn.
        shownPermission_ = static_cast<int>(permission);
        // Stored on but permission Denied gives false, so the off button shows, and the note with
        // it. NotAsked also shows off, but without the note.
        ShowPair(btnClickOnReminders, btnClickOffReminders,
                 reminders->remindersOn() && permission == grooble::NotificationPermission::Granted);
        if (grooble::Text* note = txtRemindersNote.Get()) {
            note->text = kRemindersBlocked;
            note->gameObject().SetActive(permission == grooble::NotificationPermission::Denied);
        }
    }
}

void SettingPopup::Update() {
    if (!btnClickOnReminders) return;
    NotificationAndroid* layer = ReminderLayer(engine());
    // Permission is polled, so a change is noticed even if it did not come from a press here; in
    // that case OnPermissionAnswered returns early and only the drawing changes.
    if (layer && static_cast<int>(layer->Permission()) != shownPermission_) {
        // Storing comes first because ReSetUI reads the stored switch; the other way round the
        // pair would be drawn from the old value.
        OnPermissionAnswered();
        ReSetUI();
    }
}

// What is stored is what is true: on once granted, off when the browser or system blocks them.
void SettingPopup::OnPermissionAnswered() {
    NotificationLocal* reminders = Reminders(engine());
    NotificationAndroid* layer = ReminderLayer(engine());
    // Without a pending press the stored choice is left alone, so a permission granted elsewhere
    // does not switch on reminders the player left off.
    if (!remindersAsked_ || !reminders || !layer) return;
    const grooble::NotificationPermission permission = layer->Permission();
    // remindersAsked_ stays set here, which lets a later call from Update finish the job.
    if (permission == grooble::NotificationPermission::NotAsked) return;  // no answer yet
    // One press is settled by one answer; later permission changes no longer write the setting.
    remindersAsked_ = false;
    reminders->SetRemindersOn(permission == grooble::NotificationPermission::Granted);
}

// Switching off needs no permission, so it is stored at once.
void SettingPopup::OnClickOnReminders() {
    if (auto* r = Reminders(engine())) r->SetRemindersOn(false);
    if (auto* layer = ReminderLayer(engine())) layer->CancelAllNotifications();
    ReSetUI();
}

void SettingPopup::OnClickOffReminders() {
    // Set before the request, because OnPermissionAnswered below ignores an answer while this is
    // false.
    remindersAsked_ = true;
    // This press is the player's gesture that a browser wants before it asks for the permission.
    NotificationAndroid* layer = ReminderLayer(engine());
    // Only an unanswered permission is requested. If it is already Denied, the call below stores
    // off and the redraw keeps the off button and the note.
    if (layer && layer->Permission() == grooble::NotificationPermission::NotAsked)
        layer->RequestAuthorizationFromGesture();
    OnPermissionAnswered();  // already granted or blocked (or granted at once): stored now
    ReSetUI();
}

// The on button is the one visible while music is on, so pressing it switches music off;
// OnClickOffMusic is the reverse. The sound and haptic handlers follow the same pattern. IsOnMusic
// with an argument sets the state, and without one reads it.
void SettingPopup::OnClickOnMusic() {
    if (auto* s = Sound()) s->IsOnMusic(false);
    ReSetUI();
}
void SettingPopup::OnClickOffMusic() {
    if (auto* s = Sound()) s->IsOnMusic(true);
    ReSetUI();
}
void SettingPopup::OnClickOnSound() {
    if (auto* s = Sound()) s->IsOnSoundEffect(false);
    ReSetUI();
}
void SettingPopup::OnClickOffSound() {
    if (auto* s = Sound()) s->IsOnSoundEffect(true);
    ReSetUI();
}
// Without a haptics service nothing is set, and ReSetUI leaves the pair as it was, so the press
// has no visible effect.
void SettingPopup::OnClickOnHaptic() {
    if (auto* h = Haptics()) h->IsOn(false);
    ReSetUI();
}
void SettingPopup::OnClickOffHaptic() {
    if (auto* h = Haptics()) h->IsOn(true);
    ReSetUI();
}

// Closing writes no setting, and a reminder request still unanswered stays marked in
// remindersAsked_.
void SettingPopup::HidePopup(EndCallback endHide_, bool isActive) {
    BasePopup::HidePopup(std::move(endHide_), isActive);
}

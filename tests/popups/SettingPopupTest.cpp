/*
 * Drives the settings and tutorial popups by pressing their buttons on a running engine, then
 * compares what the popup shows with what was stored. A press on a switch writes a PlayerPrefs key
 * and swaps the visible button of an on/off pair, and the tests look at both ends. Presses work
 * only after Open or an equal wait, because the popup's Start binds the buttons. The popup layer,
 * the controllers and the recording store and vibration come from the shared fixture, so one test
 * can change a setting from outside and watch the popup follow. The last part measures the
 * tutorial captions against their cards, with the text wrapped at several screen scales.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/menus/SettingPopup.h"
#include "game/menus/TutorialPopup.h"
#include "game/scenes/PopupTemplates.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/UiRenderer.h"
#include "tests/popups/PopupFixture.h"
#include "engine/setup/Subsystems.h"
#include "engine/services/Notifications.h"
#include "game/services/NotificationAndroid.h"
#include "game/services/NotificationLocal.h"

namespace {

using namespace grooble;

class Settings : public PopupFixture {
protected:
    SettingPopup& Open() {
        auto* p = popups->ShowPopup<SettingPopup>();
        engine.Advance(0.5);  // Start binds the buttons; the show sequence ends
        return *p;
    }
    // Reads the button's own active flag, not that of its parents, so the answer is about the
    // on/off swap alone. A reference that is not set counts as not shown.
    static bool Shown(const Ref<UIButton>& b) { return b && b->gameObject().activeSelf(); }
};

TEST_F(Settings, FreshInstallShowsAllOn) {
    SettingPopup& p = Open();
    EXPECT_TRUE(Shown(p.btnClickOnMusic) && Shown(p.btnClickOnSound) && Shown(p.btnClickOnHaptic));
    EXPECT_FALSE(Shown(p.btnClickOffMusic) || Shown(p.btnClickOffSound) || Shown(p.btnClickOffHaptic));
}

TEST_F(Settings, OpeningAfterMusicWasSwitchedOffElsewhereShowsTheOffButton) {
    // Changed through the controller before the popup exists, so the popup has to read the current
    // state when it opens and cannot rely on its own presses.
    sound->IsOnMusic(false);
    SettingPopup& p = Open();
    EXPECT_TRUE(Shown(p.btnClickOffMusic));
    EXPECT_FALSE(Shown(p.btnClickOnMusic));
}

// Pointers to members let one test body work on any pair of buttons: p.*c.on picks the button from
// the popup at hand. The stored keys do not follow the labels: Sound is kept under "IsOnSFX" and
// Haptic under "IsOnVibrate".
struct SwitchCase {
    const char* name;
    Ref<UIButton> SettingPopup::*on;
    Ref<UIButton> SettingPopup::*off;
    const char* key;
};
class SettingSwitch : public Settings, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingSwitch, PressingTheVisibleButtonTwiceStoresOffThenOnAgain) {
    SettingPopup& p = Open();
    const SwitchCase& c = GetParam();
    PressAndWait(p.*c.on);
    // The default passed is the opposite of the expected value, here 1 against 0 and further down
    // 0 against 1, so a key that was never written fails the check instead of passing by its
    // default.
    EXPECT_EQ(PlayerPrefs::Of(engine).GetInt(c.key, 1), 0);
    EXPECT_TRUE(Shown(p.*c.off));
    EXPECT_FALSE(Shown(p.*c.on));
    PressAndWait(p.*c.off);
    EXPECT_EQ(PlayerPrefs::Of(engine).GetInt(c.key, 0), 1);
    EXPECT_TRUE(Shown(p.*c.on));
    EXPECT_FALSE(Shown(p.*c.off));
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SettingSwitch,
    ::testing::Values(SwitchCase{"Music", &SettingPopup::btnClickOnMusic, &SettingPopup::btnClickOffMusic, "IsOnMusic"},
                      SwitchCase{"Sound", &SettingPopup::btnClickOnSound, &SettingPopup::btnClickOffSound, "IsOnSFX"},
                      SwitchCase{"Haptic", &SettingPopup::btnClickOnHaptic, &SettingPopup::btnClickOffHaptic,
                                 "IsOnVibrate"}),
    [](const auto& info) { return std::string(info.param.name); });

// Switching Reminders on stores what is true once the permission is known, and a blocked
// permission says why under the switch.
struct ReminderCase {
    // One press on the switch under a given permission. Only a denied permission shows the note:
    // while the browser has not answered, reminders stay stored as 0 but nothing is called
    // blocked.
    const char* name;
    NotificationPermission before;  // when the player presses
    NotificationPermission answer;  // what the browser answers to the request (if asked)
    bool asks;
    int stored;
    bool noteShown;
};
class ReminderSwitch : public Settings, public ::testing::WithParamInterface<ReminderCase> {};

TEST_P(ReminderSwitch, StoresWhatIsTrueAndSaysWhyWhenBlocked) {
    const ReminderCase& c = GetParam();
    // The recorder goes into Services before the notification components exist, so what they do
    // from their start on reaches it. The reference is taken before the move and stays usable
    // while Services owns the object.
    auto fake = std::make_unique<RecordingNotifications>();
    RecordingNotifications& client = *fake;
    Services::Of(engine).SetNotifications(std::move(fake));
    GameObject& g = engine.CreateObject({.name = "Notifications"});
    g.AddComponent<NotificationAndroid>();
    auto& local = g.AddComponent<NotificationLocal>();
    engine.Advance(1.0 / 64);
    // Reminders are switched off first so that the popup opens with the off button to press. The
    // requests made up to here are cleared, which leaves only those caused by the press to be
    // compared with c.asks.
    local.SetRemindersOn(false);
    client.requests.clear();
    client.permission = c.before;
    SettingPopup& p = Open();
    ASSERT_TRUE(Shown(p.btnClickOffReminders));
    PressAndWait(p.btnClickOffReminders);
    EXPECT_EQ(!client.requests.empty(), c.asks);
    // The permission changes only after the press, as when a player takes a moment over the
    // browser's question. With NotAsked before and Granted now, one request was recorded, and
    // within 0.1 s the key must become 1 and the on button appear.
    client.permission = c.answer;
    engine.Advance(0.1);
    // The default of -1 matches neither expected value, so a missing key cannot pass for "off".
    EXPECT_EQ(PlayerPrefs::Of(engine).GetInt(NotificationLocal::kRemindersKey, -1), c.stored);
    EXPECT_EQ(Shown(p.btnClickOnReminders), c.stored == 1);
    ASSERT_TRUE(p.txtRemindersNote);
    EXPECT_EQ(p.txtRemindersNote->gameObject().activeSelf(), c.noteShown);
    if (c.noteShown) {
        EXPECT_NE(p.txtRemindersNote->text.find("blocked"), std::string::npos);
    }
}
INSTANTIATE_TEST_SUITE_P(Permissions, ReminderSwitch,
                         ::testing::Values(ReminderCase{"AlreadyBlocked", NotificationPermission::Denied,
                                                        NotificationPermission::Denied, false, 0, true},
                                           ReminderCase{"AlreadyGranted", NotificationPermission::Granted,
                                                        NotificationPermission::Granted, false, 1, false},
                                           ReminderCase{"AskedAndGranted", NotificationPermission::NotAsked,
                                                        NotificationPermission::Granted, true, 1, false},
                                           ReminderCase{"AskedAndBlocked", NotificationPermission::NotAsked,
                                                        NotificationPermission::Denied, true, 0, true},
                                           ReminderCase{"AskedNoAnswerYet", NotificationPermission::NotAsked,
                                                        NotificationPermission::NotAsked, true, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, SwitchesPersistAcrossARestartWithTheSameStore) {
    SettingPopup& p = Open();
    PressAndWait(p.btnClickOnMusic);
    PressAndWait(p.btnClickOnHaptic);
    // No save here: each switch is saved when pressed (the desktop saves nothing on its own).
    // A new engine over a copy of the same stored data.
    StandardEngine second;
    // The copy holds only what the first engine had saved, so a switch kept just in memory would
    // come back on. It is installed before the controllers are created, so that they find the
    // stored values and not an empty store.
    auto backend = std::make_unique<MemoryPrefsBackend>(*store);
    PlayerPrefs::Install(second, std::move(backend));
    second.CreateObject({.name = "SoundController"}).AddComponent<SoundController>();
    second.CreateObject({.name = "VibrateController"}).AddComponent<VibrateController>();
    RegisterPopupTemplates(second);
    GameObject& layer = second.CreateObject({.name = "PopupUI", .rect = true});
    layer.AddComponent<Canvas>();
    auto* p2 = layer.AddComponent<PopupUI>().ShowPopup<SettingPopup>();
    // The second engine is not advanced after ShowPopup, so the right buttons must be showing as
    // soon as it returns. Sound was never pressed and stays on, which shows that the switches are
    // stored apart.
    EXPECT_TRUE(Shown(p2->btnClickOffMusic));
    EXPECT_TRUE(Shown(p2->btnClickOnSound));
    EXPECT_TRUE(Shown(p2->btnClickOffHaptic));
}

TEST_F(Settings, TheHapticTickFollowsTheHapticsSwitch) {
    SettingPopup& p = Open();
    // Ticks from before the press are dropped, so the count of 0 below speaks for this one press:
    // the switch goes off first and its own click is already silent.
    vibration->calls.clear();
    PressAndWait(p.btnClickOnHaptic);  // the switch is written before the click's tick
    const size_t afterOff = vibration->calls.size();
    EXPECT_EQ(afterOff, 0u);
    PressAndWait(p.closeButton);
    EXPECT_EQ(vibration->calls.size(), afterOff) << "no tick once haptics are off";
    auto* again = popups->ShowPopup<SettingPopup>();
    engine.Advance(0.5);
    PressAndWait(again->btnClickOffHaptic);
    // Counted after the switch is back on, so whatever that press itself gives is left out and the
    // close button must add exactly one tick.
    const size_t afterOn = vibration->calls.size();
    PressAndWait(again->closeButton);
    EXPECT_EQ(vibration->calls.size(), afterOn + 1) << "ticks again once haptics are on";
}

TEST_F(Settings, TutorialOpensWithItsThreeStepsAndClosesFromItsButton) {
    auto* t = popups->ShowPopup<TutorialPopup>();
    engine.Advance(0.5);
    for (const char* step : {"Step1", "Step2", "Step3"})
        EXPECT_NE(engine.FindByPath(std::string("PopupUI/TutorialPopup/Frame/") + step), nullptr) << step;
    PressAndWait(t->closeButton);
    EXPECT_FALSE(t->gameObject().activeSelf());
    // The popup is inactive by now, and this lookup passes true, unlike those for the steps, which
    // were made while it was open. It ties the close button to the object named Ok.
    EXPECT_EQ(&t->closeButton->gameObject(), engine.FindByPath("PopupUI/TutorialPopup/Frame/Ok", true));
}

}  // namespace

namespace {

using namespace grooble;

// Adds up the anchored positions from g up to, but not including, the frame. A rect starting at
// (-80, -30), on a caption at (0, -20) in a card at (100, 50), ends up starting at (20, 0). The
// size stays as it is, and scale and rotation are not taken in, so it suits only plain nested
// layouts.
Rect LocalRectIn(GameObject& g, GameObject& frame) {
    // Both rects in the frame's space: the caption's centre moved by its parents up to the frame.
    Rect r = g.transform().rect();
    for (GameObject* p = &g; p && p != &frame; p = p->parent()) {
        r.x += p->transform().anchoredPosition.x;
        r.y += p->transform().anchoredPosition.y;
    }
    return r;
}

// On a phone held sideways (the canvas drawn at 0.4 of its units: 844 x 390) and on a monitor,
// each caption keeps its padding inside its card, and its wrapped lines fit its rect.
struct CaptionCase {
    const char* step;
    float pixelsPerUnit;
};
class TutorialCaption : public Settings, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(TutorialCaption, KeepsItsPaddingInsideTheCard) {
    const CaptionCase& c = GetParam();
    popups->ShowPopup<TutorialPopup>();
    engine.Advance(0.5);
    const std::string card = std::string("PopupUI/TutorialPopup/Frame/") + c.step;
    GameObject* cardObject = engine.FindByPath(card);
    GameObject* caption = engine.FindByPath(card + "/Caption");
    ASSERT_TRUE(cardObject && caption);
    // Both rects are measured in the space of the card's parent. Only then can their edges be
    // subtracted from each other to give the padding.
    const Rect outer = LocalRectIn(*cardObject, *cardObject->parent());
    const Rect inner = LocalRectIn(*caption, *cardObject->parent());
    EXPECT_GE(inner.x - outer.x, kTutorialCaptionPadding);
    EXPECT_GE(outer.xMax() - inner.xMax(), kTutorialCaptionPadding);
    EXPECT_GE(inner.y - outer.y, kTutorialCaptionPadding);
    auto* text = caption->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    Font* font = UiRenderer::Of(engine).defaultFont();
    ASSERT_NE(font, nullptr);
    // Font sizes are whole pixels, so the scaled size is rounded as lround does: a fontSize of 30
    // at 0.36 is 10.8 and becomes 11. Rounded up, text is a little larger than the scale alone
    // would give, which can add a line.
    const int px = int(std::lround(float(text->fontSize) * c.pixelsPerUnit));
    std::vector<TextLine> lines;
    BreakLines(*font, text->text, px, inner.width * c.pixelsPerUnit, lines);
    // Width and height are scaled to pixels like the font. The number of wrapped lines times the
    // line height must not exceed the height of the rect.
    EXPECT_LE(float(lines.size()) * LineHeight(*font, px, text->lineSpacing), inner.height * c.pixelsPerUnit)
        << lines.size() << " lines at " << px << " px";
}
INSTANTIATE_TEST_SUITE_P(Cards, TutorialCaption,
                         ::testing::Values(CaptionCase{"Step1", 0.4f}, CaptionCase{"Step2", 0.4f},
                                           CaptionCase{"Step3", 0.4f}, CaptionCase{"Step1", 0.36f},
                                           CaptionCase{"Step3", 0.36f}, CaptionCase{"Step3", 1.0f}),
                         [](const auto& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores. The step alone repeats, so the scale is added as a
                             // whole percentage: Step1_40 and Step1_36.
                             return std::string(info.param.step) + "_" +
                                    std::to_string(int(info.param.pixelsPerUnit * 100));
                         });

}  // namespace

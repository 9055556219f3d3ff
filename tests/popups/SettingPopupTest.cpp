#include <gtest/gtest.h>

#include "game/menus/SettingPopup.h"
#include "game/menus/TutorialPopup.h"
#include "tests/popups/PopupFixture.h"

namespace {

using namespace grooble;

class Settings : public PopupFixture {
protected:
    SettingPopup& Open() {
        auto* p = popups->ShowPopup<SettingPopup>();
        engine.Advance(0.5);  // Start binds the buttons; the show sequence ends
        return *p;
    }
    static bool Shown(const Ref<UIButton>& b) { return b && b->gameObject().activeSelf(); }
};

TEST_F(Settings, FreshInstallShowsAllOn) {
    SettingPopup& p = Open();
    EXPECT_TRUE(Shown(p.btnClickOnMusic) && Shown(p.btnClickOnSound) && Shown(p.btnClickOnHaptic));
    EXPECT_FALSE(Shown(p.btnClickOffMusic) || Shown(p.btnClickOffSound) || Shown(p.btnClickOffHaptic));
}

TEST_F(Settings, OpeningAfterMusicWasSwitchedOffElsewhereShowsTheOffButton) {
    sound->IsOnMusic(false);
    SettingPopup& p = Open();
    EXPECT_TRUE(Shown(p.btnClickOffMusic));
    EXPECT_FALSE(Shown(p.btnClickOnMusic));
}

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
                      SwitchCase{"Haptic", &SettingPopup::btnClickOnHaptic, &SettingPopup::btnClickOffHaptic, "IsOnVibrate"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, SwitchesPersistAcrossARestartWithTheSameStore) {
    SettingPopup& p = Open();
    PressAndWait(p.btnClickOnMusic);
    PressAndWait(p.btnClickOnHaptic);
    // No save here: each switch is saved when pressed (the desktop saves nothing on its own).
    // A new engine over a copy of the same stored data.
    Engine second;
    auto backend = std::make_unique<MemoryPrefsBackend>(*store);
    PlayerPrefs::Install(second, std::move(backend));
    second.CreateObject({.name = "SoundController"}).AddComponent<SoundController>();
    second.CreateObject({.name = "VibrateController"}).AddComponent<VibrateController>();
    RegisterPopupTemplates(second);
    GameObject& layer = second.CreateObject({.name = "PopupUI", .rect = true});
    layer.AddComponent<Canvas>();
    auto* p2 = layer.AddComponent<PopupUI>().ShowPopup<SettingPopup>();
    EXPECT_TRUE(Shown(p2->btnClickOffMusic));
    EXPECT_TRUE(Shown(p2->btnClickOnSound));
    EXPECT_TRUE(Shown(p2->btnClickOffHaptic));
}

TEST_F(Settings, TheHapticTickFollowsTheHapticsSwitch) {
    SettingPopup& p = Open();
    vibration->calls.clear();
    PressAndWait(p.btnClickOnHaptic);  // the switch is written before the click's tick
    const size_t afterOff = vibration->calls.size();
    EXPECT_EQ(afterOff, 0u);
    PressAndWait(p.closeButton);
    EXPECT_EQ(vibration->calls.size(), afterOff) << "no tick once haptics are off";
    auto* again = popups->ShowPopup<SettingPopup>();
    engine.Advance(0.5);
    PressAndWait(again->btnClickOffHaptic);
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
    EXPECT_EQ(&t->closeButton->gameObject(), engine.FindByPath("PopupUI/TutorialPopup/Frame/Ok", true));
}

}  // namespace

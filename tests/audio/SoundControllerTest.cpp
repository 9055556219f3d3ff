/*
 * Tests the sound and haptics controllers, the icons that show their switches, and the text
 * helpers in Utils. The SoundTest fixture builds an engine with in-memory preferences and
 * generated clips, and the parameterised suites for settings, switches and repeats derive from it.
 * A test calls a controller, moves time on with engine.Advance, then reads the result from the
 * audio sources, the mixer's voices, the saved preferences, the recorded vibrations or the
 * captured log. The state of a source is checked straight after a call, while the mixer's voices
 * are read only after a step. The Utils tests at the end need no engine.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Services.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/MusicIcon.h"
#include "game/foundation/Observer.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/foundation/Utils.h"
#include "game/foundation/VibrateController.h"
#include "game/foundation/VibrateIcon.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace grooble;

// Builds a quiet stereo tone as a 16-bit WAV. The default 0.5 s gives 24000 frames at 48 kHz, and
// the tests below choose their time steps against that length.
std::vector<uint8_t> ShortWav(double seconds = 0.5) {
    const auto frames = int64_t(seconds * 48000);
    return audio::testing::MakeWav(audio::testing::Sine(440, 48000, 2, frames, 0.2f), 48000, 2,
                                   audio::testing::WavKind::Pcm16);
}

// Clip names are the file's full path; the catalogue root depends on the environment.
bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test must come first: the sizes are unsigned, so with a tail longer than s the
    // subtraction would wrap round to a huge offset.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Counts notifications of one topic.
class TopicCounter : public Component {
public:
    int count = 0;
    void Listen(const char* topic) {
        Observer::Instance().AddObserver(topic, CallBackObserver(this, &TopicCounter::On));
    }

private:
    void On(const ObserverData&) { ++count; }
};

class SoundTest : public ::testing::Test {
protected:
    // Preferences and clips are put in place before the controller is created, so it never sees an
    // engine without them. The pointers kept here are borrowed; the engine side owns what they
    // point to.
    SoundTest() {
        auto backend = std::make_unique<MemoryPrefsBackend>();
        // Taken before the move below, which leaves the unique_ptr empty. The tests use it to
        // count saves and read the saved text.
        prefsBackend = backend.get();
        PlayerPrefs::Install(engine, std::move(backend));
        auto& catalogue = AssetCatalogue::Of(engine);
        catalogue.SetRoot("/nonexistent-grooble-assets");  // only the in-memory clips below, never generated ones
        for (const char* name : {"x", "ID_38", "ID_39", "Click_1", "theme"})
            catalogue.AddFile(std::string("Sounds/") + name + ".wav", ShortWav());
        // Only the four-byte RIFF tag, so the catalogue has a file of this name but there is
        // nothing to decode. This separates an undecodable clip from a missing one.
        catalogue.AddFile("Sounds/broken.wav", {'R', 'I', 'F', 'F'});
        GameObject& g = engine.CreateObject({.name = "SoundController"});
        sound = &g.AddComponent<SoundController>();
        counter = &engine.CreateObject({.name = "Counter"}).AddComponent<TopicCounter>();
    }
    PlayerPrefs& prefs() { return PlayerPrefs::Of(engine); }
    const audio::Mixer& mixer() { return AudioEngine::Of(engine).mixer(); }

    StandardEngine engine;
    MemoryPrefsBackend* prefsBackend = nullptr;
    SoundController* sound = nullptr;
    TopicCounter* counter = nullptr;
};

// The music source sits on the controller's own object, the effect source on its first child and
// the loop source on its second, so the order of the children matters. After another scene is
// loaded, the singleton must still be the same object.
TEST_F(SoundTest, TakesThreeChannelsAndSurvivesSceneLoads) {
    ASSERT_TRUE(sound->audioSource && sound->audioSourceEffect && sound->audioSourceEffectLoop);
    EXPECT_EQ(&sound->audioSource->gameObject(), &sound->gameObject());
    EXPECT_EQ(&sound->audioSourceEffect->gameObject(), sound->gameObject().GetChild(0));
    EXPECT_EQ(&sound->audioSourceEffectLoop->gameObject(), sound->gameObject().GetChild(1));
    engine.RegisterScene("Other", [](Engine&) {});
    engine.LoadScene("Other");
    engine.Advance(0.1);
    EXPECT_TRUE(DesignPattern::SceneSingleton<SoundController>::Instance() == sound);
}

// ---- settings ----

struct SettingCase {
    const char* key;
    int stored;  // -1: never stored
    bool on;
};
class Settings : public SoundTest, public ::testing::WithParamInterface<SettingCase> {};

// The value is stored after both controllers exist, so one that read its switch once at creation
// and kept it would fail here.
TEST_P(Settings, ReadFromTheStoreOnEveryUse) {
    const auto [key, stored, on] = GetParam();
    auto& vibrate = engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
    // For -1 nothing is written, which leaves the key absent and tests the default instead of a
    // stored value.
    if (stored >= 0) prefs().SetInt(key, stored);
    const std::string k = key;
    const bool read = k == "IsOnMusic" ? sound->IsOnMusic()
                      : k == "IsOnSFX" ? sound->IsOnSoundEffect()
                                       : vibrate.IsOn();
    EXPECT_EQ(read, on);
}

// An absent key reads as on. Of the stored values only 1 reads as on: 0 is off, and so are 2 and
// 7.
INSTANTIATE_TEST_SUITE_P(Keys, Settings,
                         ::testing::Values(SettingCase{"IsOnMusic", -1, true}, SettingCase{"IsOnSFX", -1, true},
                                           SettingCase{"IsOnVibrate", -1, true}, SettingCase{"IsOnMusic", 0, false},
                                           SettingCase{"IsOnSFX", 0, false}, SettingCase{"IsOnVibrate", 0, false},
                                           SettingCase{"IsOnMusic", 2, false}, SettingCase{"IsOnSFX", 1, true},
                                           SettingCase{"IsOnVibrate", 7, false}));

// Every switch of the settings popup is saved when it is written, on every backend: the
// desktop writes its store only when asked.
struct WriteCase {
    const char* name;
    const char* key;
    const char* topic;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // engine and the controller as arguments.
    void (*write)(Engine&, SoundController&, bool);
};
class SettingWrite : public SoundTest, public ::testing::WithParamInterface<WriteCase> {};

// Each write must give exactly one notification and one save. The save count is compared with a
// baseline taken just before, so saves made during set-up don't matter.
TEST_P(SettingWrite, StoresNotifiesAndSaves) {
    const WriteCase& c = GetParam();
    engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
    counter->Listen(c.topic);
    const int saves = prefsBackend->saves;
    c.write(engine, *sound, false);
    // The fallback of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(prefs().GetInt(c.key, -1), 0);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(prefsBackend->saves, saves + 1);
    ASSERT_TRUE(prefsBackend->stored.has_value());
    EXPECT_EQ(nlohmann::json::parse(*prefsBackend->stored).value(c.key, -1), 0) << "the saved data holds the switch";
    c.write(engine, *sound, true);
    EXPECT_EQ(prefs().GetInt(c.key, -1), 1);
    EXPECT_EQ(counter->count, 2);
    EXPECT_EQ(prefsBackend->saves, saves + 2);
}
INSTANTIATE_TEST_SUITE_P(
    Switches, SettingWrite,
    ::testing::Values(WriteCase{"Music", "IsOnMusic", SoundController::OBSERVER_CHANGE_MUSIC_SOUND,
                                [](Engine&, SoundController& s, bool on) { s.IsOnMusic(on); }},
                      WriteCase{"Effects", "IsOnSFX", SoundController::OBSERVER_CHANGE_MUSIC_SOUND,
                                [](Engine&, SoundController& s, bool on) { s.IsOnSoundEffect(on); }},
                      WriteCase{"Haptics", "IsOnVibrate", VibrateController::OBSERVER_CHANGE_VIBRATE,
                                [](Engine& e, SoundController&, bool on) {
                                    // Finds the controller that the test body created beforehand.
                                    // The result is used without a null check, so that object has
                                    // to exist before write is called.
                                    e.FindObjectOfType<VibrateController>()->IsOn(on);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- music ----

TEST_F(SoundTest, MusicOffStillPreparesTheChannel) {
    // With music off, PlayMusic still sets clip, volume and loop and clears IsPauseMusic; it only
    // leaves out the start. That way the channel is ready when the switch comes back on.
    sound->IsOnMusic(false);
    sound->IsPauseMusic = true;
    sound->PlayMusic("x", true, 0.5f);
    AudioSource& music = *sound->audioSource;
    EXPECT_TRUE(EndsWith(music.clip.name(), "Sounds/x.wav")) << music.clip.name();
    EXPECT_FLOAT_EQ(music.volume(), 0.5f);
    EXPECT_TRUE(music.loop());
    EXPECT_FALSE(sound->IsPauseMusic);
    EXPECT_FALSE(music.isPlaying());
    sound->StopMusic(false);  // still off: nothing
    EXPECT_FALSE(music.isPlaying());
    sound->IsOnMusic(true);
    // The argument is the wanted silence: true stops the channel, false asks it to play, which has
    // an effect only while the switch is on.
    sound->StopMusic(false);
    EXPECT_TRUE(music.isPlaying());
    sound->StopMusic(true);
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(SoundTest, PlayMusicReplacesTheTrack) {
    sound->PlayMusic("x", false, 1.0f);
    engine.Advance(0.1);
    sound->PlayMusic(SoundIDEnum::Click_1, true, 0.5f);
    AudioSource& music = *sound->audioSource;
    EXPECT_TRUE(EndsWith(music.clip.name(), "Sounds/Click_1.wav")) << music.clip.name();
    EXPECT_TRUE(music.isPlaying());
    // The clips last 0.5 s and only 0.2 s have passed in all, so the first track would still be
    // sounding had it not been replaced. A single voice therefore proves the replacement.
    engine.Advance(0.1);
    ASSERT_EQ(mixer().Voices().size(), 1u);
    EXPECT_TRUE(EndsWith(mixer().Voices()[0].clip, "Sounds/Click_1.wav")) << mixer().Voices()[0].clip;
}

// A missing track clears the clip and stops what was playing, without a log line. Missing effects
// differ: they log an error.
TEST_F(SoundTest, MissingMusicStopsTheChannelSilently) {
    sound->PlayMusic("x", true, 1.0f);
    LogCapture log;
    sound->PlayMusic("nope", true, 1.0f);
    EXPECT_FALSE(sound->audioSource->clip);
    EXPECT_FALSE(sound->audioSource->isPlaying());
    EXPECT_TRUE(log.Lines().empty());
}

// A switch acts on what its channel holds: off silences it at once (no voice left in the
// mixer), on brings back what the game still wants sounding and nothing else.
struct SwitchCase {
    const char* name;
    bool music;         // the Music switch and channel, else the effects switch and the loop channel
    bool stoppedFirst;  // the game stopped the channel before the switch went off
};
class SwitchActs : public SoundTest, public ::testing::WithParamInterface<SwitchCase> {};

// Runs start, optional stop by the game, switch off, switch on, for the music channel or the loop
// channel. A channel the game had stopped itself must stay silent when the switch returns.
TEST_P(SwitchActs, OffSilencesAtOnceAndOnBringsBackOnlyWhatIsWanted) {
    const SwitchCase& c = GetParam();
    AudioSource& channel = c.music ? *sound->audioSource : *sound->audioSourceEffectLoop;
    auto flip = [&](bool on) { c.music ? sound->IsOnMusic(on) : sound->IsOnSoundEffect(on); };
    if (c.music) sound->PlayMusic("theme", true, 0.5f);
    else sound->PlaySoundLoop("ID_39", 1.0f);
    // Both channels loop, so the voice cannot run out by itself during the test; if it disappears,
    // a stop or the switch caused it.
    engine.Advance(0.1);
    ASSERT_EQ(mixer().Voices().size(), 1u);
    if (c.stoppedFirst) c.music ? sound->StopMusic(true) : sound->StopSoundLoop();
    flip(false);
    EXPECT_FALSE(channel.isPlaying());
    // isPlaying changes within the call, but the mixer needs a step before its list of voices
    // shows the stop.
    engine.Advance(0.1);
    EXPECT_TRUE(mixer().Voices().empty());
    flip(true);
    EXPECT_EQ(channel.isPlaying(), !c.stoppedFirst);
    engine.Advance(0.1);
    EXPECT_EQ(mixer().Voices().size(), c.stoppedFirst ? 0u : 1u);
    if (!c.stoppedFirst) {
        // Switching off must not work by turning the volume down: the channel returns at the level
        // it was started with, 0.5 for music and 1.0 for the loop.
        EXPECT_FLOAT_EQ(channel.volume(), c.music ? 0.5f : 1.0f);
    }
}
INSTANTIATE_TEST_SUITE_P(Channels, SwitchActs,
                         ::testing::Values(SwitchCase{"MusicPlaying", true, false},
                                           SwitchCase{"MusicStopped", true, true},
                                           SwitchCase{"LoopPlaying", false, false},
                                           SwitchCase{"LoopStopped", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- effects ----

TEST_F(SoundTest, EffectsOverlapAtTheVolumeOfTheSecondCall) {
    sound->PlaySound("ID_38", 1.0f);
    sound->PlaySound(SoundIDEnum::Click_1, 0.4f);
    // A step of about 16 ms is enough for the mixer to take up both effects and far shorter than
    // the 0.5 s clips, so neither has ended when the voices are read.
    engine.Advance(1.0 / 64);
    std::vector<std::string> clips;
    for (const auto& v : mixer().Voices()) {
        EXPECT_TRUE(v.oneShot);
        clips.push_back(v.clip);
    }
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_TRUE(EndsWith(clips[0], "Sounds/ID_38.wav")) << clips[0];
    EXPECT_TRUE(EndsWith(clips[1], "Sounds/Click_1.wav")) << clips[1];
    // Both effects go through one source, whose volume is left at the value of the latest call.
    // The voices themselves are separate one-shots, so the second doesn't cut off the first.
    EXPECT_FLOAT_EQ(sound->audioSourceEffect->volume(), 0.4f);
}

TEST_F(SoundTest, MissingEffectLogsItsNameAndPlaysNothing) {
    LogCapture log;
    sound->PlaySound("ID_99", 1.0f);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"error key sound ID_99"});
    EXPECT_FALSE(sound->audioSourceEffect->isPlaying());
}

// Two errors in a fixed order: first the one naming the file that failed to decode, then the
// controller's own message with the key, the same one a missing effect gives.
TEST_F(SoundTest, UndecodableEffectNamesTheFileToo) {
    LogCapture log;
    sound->PlaySound("broken", 1.0f);
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("Sounds/broken.wav"), std::string::npos);
    EXPECT_EQ(log.Errors()[1], "error key sound broken");
}

// The switch is tested before a missing name is reported: ID_99 would log an error with effects
// on, but gives none here.
TEST_F(SoundTest, EffectsOffPlaysNothingAndLogsNothing) {
    sound->IsOnSoundEffect(false);
    LogCapture log;
    sound->PlaySound("ID_38", 1.0f);
    sound->PlaySound("ID_99", 1.0f);
    EXPECT_FALSE(sound->audioSourceEffect->isPlaying());
    EXPECT_TRUE(log.Lines().empty());
}

// Like music and unlike one-shot effects, a loop requested while effects are off still gets its
// clip, volume and loop flag.
TEST_F(SoundTest, LoopEffectWithEffectsOffIsPreparedButSilent) {
    sound->IsOnSoundEffect(false);
    sound->PlaySoundLoop("ID_39", 0.7f);
    AudioSource& loop = *sound->audioSourceEffectLoop;
    EXPECT_TRUE(EndsWith(loop.clip.name(), "Sounds/ID_39.wav")) << loop.clip.name();
    EXPECT_TRUE(loop.loop());
    EXPECT_FLOAT_EQ(loop.volume(), 0.7f);
    EXPECT_FALSE(loop.isPlaying());
}

TEST_F(SoundTest, LoopEffectStopsOnRequest) {
    sound->PlaySoundLoop("ID_39", 1.0f);
    // Four times the length of the clip, so a source that is still playing must be looping.
    engine.Advance(2.0);
    EXPECT_TRUE(sound->audioSourceEffectLoop->isPlaying());
    sound->StopSoundLoop();
    EXPECT_FALSE(sound->audioSourceEffectLoop->isPlaying());
}

// ---- haptics ----

struct RepeatCase {
    float loopTime;
    size_t vibrations;
};
class Repeat : public SoundTest, public ::testing::WithParamInterface<RepeatCase> {};

// Elapsed time grows by loopTime before each vibration, which happens only if the sum is still
// below 3. With 0.7 the sums are 0.7, 1.4, 2.1 and 2.8, giving four vibrations; the next, 3.5,
// ends the repeat.
TEST_P(Repeat, VibratesWhileTheNextStepStaysBelowThreeSeconds) {
    // The cast is unchecked and holds only while this engine's vibration service is a
    // RecordingVibration.
    auto& vibration = static_cast<RecordingVibration&>(Services::Of(engine).vibration());
    auto& vibrate = engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
    vibrate.VibrateLoop(40, 30, GetParam().loopTime);
    engine.Advance(6.0);
    EXPECT_EQ(vibration.calls.size(), GetParam().vibrations);
    for (int64_t ms : vibration.calls) EXPECT_EQ(ms, 40);
    EXPECT_FALSE(vibrate.isRepeating());
}

// At 3.0 the very first sum already reaches the limit, so nothing vibrates. Zero and negative
// steps, whose sum would never reach it, must give no vibration either.
INSTANTIATE_TEST_SUITE_P(LoopTimes, Repeat,
                         ::testing::Values(RepeatCase{0.5f, 5}, RepeatCase{0.7f, 4}, RepeatCase{1.0f, 2},
                                           RepeatCase{2.9f, 1}, RepeatCase{3.0f, 0}, RepeatCase{4.0f, 0},
                                           RepeatCase{0.0f, 0}, RepeatCase{-1.0f, 0}));

TEST_F(SoundTest, RepeatSpacingAndRestart) {
    auto& vibration = static_cast<RecordingVibration&>(Services::Of(engine).vibration());
    auto& vibrate = engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
    vibrate.VibrateLoop(30, 30, 0.5f);
    EXPECT_EQ(vibration.calls.size(), 1u);  // at once
    engine.Advance(0.45);
    EXPECT_EQ(vibration.calls.size(), 1u);
    engine.Advance(0.1);
    EXPECT_EQ(vibration.calls.size(), 2u);
    vibrate.VibrateLoop(30, 30, 1.0f);  // replaces the running routine
    engine.Advance(5.0);
    // The new routine adds two vibrations, at once and after 1 s, to the two already counted. Had
    // the old one kept running, its remaining steps would push the total above four.
    EXPECT_EQ(vibration.calls.size(), 4u);
}

TEST_F(SoundTest, CancelStopsTheRepeatAndThePlatformVibration) {
    auto& vibration = static_cast<RecordingVibration&>(Services::Of(engine).vibration());
    auto& vibrate = engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
    vibrate.VibrateLoop(30, 30, 0.5f);
    vibrate.CancelVibrate();
    engine.Advance(3.0);
    // The one call is the immediate vibration made before the cancel; the 3 s that follow add
    // none.
    EXPECT_EQ(vibration.calls.size(), 1u);
    EXPECT_EQ(vibration.cancels, 1);
}

TEST_F(SoundTest, NoVibrationWhileHapticsAreOff) {
    auto& vibration = static_cast<RecordingVibration&>(Services::Of(engine).vibration());
    auto& vibrate = engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
    vibrate.Vibrate(30, 30);
    vibrate.IsOn(false);
    vibrate.Vibrate(30, 30);
    vibrate.VibrateLoop(30, 30, 0.5f);
    engine.Advance(3.0);
    // Only the call made before the switch went off is recorded. The braces make a list with the
    // single element 30, not thirty elements.
    EXPECT_EQ(vibration.calls, std::vector<int64_t>{30});
}

// ---- icons ----

TEST_F(SoundTest, MusicIconsFollowTheirSetting) {
    // The two sprites have equal content, so the checks compare addresses to see which one an icon
    // shows.
    const Sprite on{}, off{};
    auto makeIcon = [&](SoundEnum type) -> MusicIcon& {
        GameObject& g = engine.CreateObject({.name = "Icon", .rect = true});
        g.AddComponent<Image>();
        auto& icon = g.AddComponent<MusicIcon>();
        icon.enabled = &on;
        icon.disabled = &off;
        icon.type = type;
        return icon;
    };
    MusicIcon& music = makeIcon(SoundEnum::Music);
    MusicIcon& sfx = makeIcon(SoundEnum::SFX);
    // Changed before the icons have started, so the first step must show the setting as it stands
    // then: music on, effects off.
    sound->IsOnSoundEffect(false);
    engine.Advance(1.0 / 64);  // Start: takes its own image and shows the state
    EXPECT_EQ(music.icon->sprite, &on);
    EXPECT_EQ(sfx.icon->sprite, &off);
    sound->IsOnMusic(false);
    sound->IsOnSoundEffect(true);
    EXPECT_EQ(music.icon->sprite, &off);
    EXPECT_EQ(sfx.icon->sprite, &on);
    // The step after Destroy lets the removal take effect before the next notification is sent.
    engine.Destroy(&music.gameObject());
    engine.Advance(1.0 / 64);
    sound->IsOnMusic(true);  // a destroyed icon is no longer called
    // Both icons listen to the same topic, so the one entry left is the effects icon. The
    // fixture's counter adds none, because it subscribes only when Listen is called.
    EXPECT_EQ(Observer::Instance().dictObserver[SoundController::OBSERVER_CHANGE_MUSIC_SOUND].size(), 1u);
}

// The same check for haptics: the icon takes the current state on its first step, then changes
// within the IsOn call, with no further step needed.
TEST_F(SoundTest, VibrateIconFollowsHaptics) {
    const Sprite on{}, off{};
    auto& vibrate = engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
    GameObject& g = engine.CreateObject({.name = "Icon", .rect = true});
    g.AddComponent<Image>();
    auto& icon = g.AddComponent<VibrateIcon>();
    icon.enabled = &on;
    icon.disabled = &off;
    engine.Advance(1.0 / 64);
    EXPECT_EQ(icon.icon->sprite, &on);
    vibrate.IsOn(false);
    EXPECT_EQ(icon.icon->sprite, &off);
}

// ---- Utils ----

TEST(Utils, EnumNames) {
    EXPECT_EQ(Utils::ConvertEnumToString(SoundIDEnum::Click_1), "Click_1");
    EXPECT_EQ(Utils::ConvertEnumToString(SoundIDEnum::ID_1), "ID_1");
    EXPECT_EQ(Utils::ConvertEnumToString(SoundEnum::SFX), "SFX");
    // A value without an enumerator comes back as its number in text form.
    EXPECT_EQ(Utils::ConvertEnumToString(static_cast<SoundIDEnum>(42)), "42");
}

struct NumberCase {
    const char* text;
    const char* normalised;
    double value;
};
class NumberText : public ::testing::TestWithParam<NumberCase> {};

// If there is a comma, the dots are dropped and the comma becomes the decimal point; without one
// the text stays as it is. So 1.234,56 becomes 1234.56, but 1,234.5 becomes 1.2345, since the
// comma is not read as a thousands separator.
TEST_P(NumberText, NormalisesSeparators) {
    const auto [text, normalised, value] = GetParam();
    EXPECT_EQ(Utils::NormalizeNumberText(text), normalised);
    EXPECT_DOUBLE_EQ(Utils::ConvertStringToDouble(text), value);
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberText,
                         ::testing::Values(NumberCase{"1.234,56", "1234.56", 1234.56}, NumberCase{"0,5", "0.5", 0.5},
                                           NumberCase{"12.5", "12.5", 12.5}, NumberCase{"1,234.5", "1.2345", 1.2345},
                                           NumberCase{"7", "7", 7.0}, NumberCase{"0.000123", "0.000123", 0.000123},
                                           NumberCase{"1.5E-05", "1.5E-05", 1.5e-05},
                                           NumberCase{"-0,25", "-0.25", -0.25}));

// Text that is no number and empty text are treated alike: each returns 0 and logs one error,
// hence two in total.
TEST(NumberText, NotANumberGivesZeroAndAnError) {
    LogCapture log;
    EXPECT_EQ(Utils::ConvertStringToDouble("abc"), 0.0);
    EXPECT_EQ(Utils::ConvertStringToDouble(""), 0.0);
    EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace

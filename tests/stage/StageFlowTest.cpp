// The music stage's own flows end to end: pan by level item, variations, tap to take back,
// drag to a chosen slot, reset, level changes, palette taps and icons. What it shares with Mix
// Beats (placement and the loop clock, mute, preview, removal, a full stage) runs on both in
// tests/stage_core.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "game/foundation/SoundController.h"
#include "tests/audio/AudioTestUtil.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/tween/Tween.h"
#include "game/foundation/Observer.h"
#include "game/stage/LevelItem.h"
#include "tests/stage/StageFixture.h"

namespace stage_testing {
namespace {

// Opens a level of eight characters on a one-second loop before each test. The first layout has
// six slots, so entries 6 and 7 stay without a place once the first six are tapped. Tests that
// need another loop length, layout or theme open a second level over this one.
class StageFlowTest : public StageFixture {
protected:
    void SetUp() override {
        // At the default loop of 1 s, a Run(1.0) in the tests below crosses exactly one tick.
        level = MakeLevel("alpha", 8);
        Open(*level);
    }
    // Voices of the stage's performers (clip name -> start frame), excluding ended ones.
    std::vector<audio::VoiceInfo> Voices() const { return audio->mixer().Voices(); }
    // The loop clock's object is inactive while nobody is on stage, so its activeSelf() shows
    // whether the loop is running.
    TimeCondition& Clock() { return *manager->timeConditionReset; }

    LevelAsset* level = nullptr;
};

// Open has already waited 1.7 s. Slots appear 0.2 s apart, so all six are there by now, and the
// clock stays off because no performer has been placed.
TEST_F(StageFlowTest, OpeningBuildsOneSlotPerAnchorAndThePalette) {
    EXPECT_EQ(manager->Slots().size(), 6u);
    ASSERT_EQ(stage->Items().size(), 8u);
    EXPECT_TRUE(At("Canvas/StageScreen").activeSelf());
    EXPECT_FALSE(Clock().gameObject().activeSelf());
    for (LevelItem* item : stage->Items()) EXPECT_TRUE(item->isAvailable());
}

// Uses the bare fixture, so "lit" is the first level the stage loads. Its two background pictures
// are set before Open, and each must end up in its own Bg object.
TEST_F(StageFixture, LevelBackgroundsShowUntinted) {
    grooble::Sprite backdrop, floor;
    backdrop.name = "backdrop";
    floor.name = "floor";
    LevelAsset* lit = MakeLevel("lit", 2);
    lit->levelBackgroundMode = {&backdrop, &floor};
    Open(*lit);
    for (const char* path : {"Canvas/StageScreen/Backgrounds/Form1/Bg0", "Canvas/StageScreen/Backgrounds/Form1/Bg1"}) {
        SCOPED_TRACE(path);
        auto* img = At(path).GetComponent<Image>();
        ASSERT_NE(img, nullptr);
        EXPECT_NE(img->sprite, nullptr);
        EXPECT_EQ(img->color, grooble::Color::White());  // not the stand-in colour of a missing picture
    }
}

// Taps one character at a time onto an otherwise empty stage and reads the left and right samples
// of its impulse. Pan has to shift the balance without changing the loudness.
TEST_F(StageFlowTest, APerformerSoundsWhereItsLevelPutsIt) {
    // Each character on its own tick, read from both sides of the rendered mix.
    struct Case {
        int item;
        float pan;
    };
    const Case cases[] = {{0, -0.6f}, {1, 0.5f}, {2, 0.0f}};
    // The pans are written after the level has opened, so the test holds only if pan is read when
    // a character is placed, not when the palette is built.
    for (const Case& c : cases) level->levelItems[size_t(c.item)]->pan = c.pan;
    for (const Case& c : cases) {
        // The mix is interleaved stereo, so half its size is the number of frames rendered so far.
        // Searching from this mark leaves out the previous character's onsets.
        const size_t mark = mix.size() / 2;
        Tap(Icon(c.item));
        ASSERT_NE(Performer(0), nullptr);
        EXPECT_FLOAT_EQ(Performer(0)->audioSource->pan(), c.pan);
        Run(0.2);
        Flush();
        const auto onsets = Onsets(int64_t(mark));
        ASSERT_FALSE(onsets.empty()) << "item " << c.item;
        // The onset is a frame number without the mixer's delay. Adding the latency gives the
        // frame where the impulse lies in the output, and doubling gives the index of its left
        // sample, with the right one next to it.
        const size_t at = size_t(onsets[0].first + audio::Mixer::kLatencyFrames) * 2;
        const float left = mix[at], right = mix[at + 1];
        if (c.pan < 0) {
            EXPECT_GT(left, right) << "item " << c.item;
        } else if (c.pan > 0) {
            EXPECT_LT(left, right) << "item " << c.item;
        } else {
            EXPECT_EQ(left, right) << "item " << c.item;
        }
        // Constant power: the squares of both sides add up to what a centred voice gives, the
        // amplitude on each side. For item 0 that is 2 * (1/64)^2, about 0.000488, whatever its
        // pan.
        EXPECT_NEAR(left * left + right * right, 2 * Amp(c.item, 0) * Amp(c.item, 0), 1e-6) << "as loud as centred";
        Tap(Icon(c.item));  // off the stage again: the next one starts alone
        Run(0.5);
    }
}

// Follows one performer across ticks, first sounding and then muted, to show that only a tick that
// really starts a clip moves on to the next variation.
TEST_F(StageFlowTest, VariationsAlternateOnlyOnSoundingTicks) {
    Tap(Icon(0));
    CharacterItemController* a = Performer(0);
    ASSERT_NE(a, nullptr);
    std::vector<std::string> clips{a->audioSource->clip.name()};
    // The first clip name was taken right after the tap. Each pass adds the one found a full loop
    // later, giving three names for two ticks.
    for (int tick = 0; tick < 2; ++tick) {
        Run(1.0);
        clips.push_back(a->audioSource->clip.name());
    }
    EXPECT_EQ(clips, (std::vector<std::string>{"alpha_c0_Sound_1", "alpha_c0_Sound_2", "alpha_c0_Sound_1"}));
    // soundIndex is the variation to play next, not the one sounding. It starts at 0 and goes to
    // 1, 0 and 1 over three starts, so it reads 1 while the first clip plays.
    EXPECT_EQ(a->soundIndex, 1);
    // Muted through two ticks: no restart, no advance.
    Press(a, *a->muteButton);
    EXPECT_TRUE(a->IsMuted());
    const int64_t before = StartOf(a);
    Run(2.0);
    EXPECT_EQ(a->soundIndex, 1);
    EXPECT_EQ(StartOf(a), before);
    EXPECT_TRUE(a->audioSource->isPlaying()) << "muted is silent, not stopped";
}

// Two of six slots are taken, so four are free when the entry is tapped again. The tap must still
// remove the character rather than place a second copy.
TEST_F(StageFlowTest, TapOnTheGreyedEntryTakesTheCharacterBackEvenWithFreeSlots) {
    Tap(Icon(0));
    Tap(Icon(1));
    ASSERT_NE(Performer(1), nullptr);
    // The tap goes to the entry's own object because the coloured icon is hidden while its
    // character is on stage.
    Tap(Entry(1).gameObject());  // the greyed entry
    EXPECT_EQ(Performer(1), nullptr);
    EXPECT_TRUE(Entry(1).isAvailable());
    Tap(Icon(1));
    EXPECT_NE(Performer(1), nullptr) << "back into the first free slot";
}

// The palette's side of a full stage is in the stage core's flow test; this is the music
// stage's own answer to it.
TEST_F(StageFlowTest, AssignMusicOnAFullStageSaysItPlacedNothing) {
    // Six taps fill the six slots, so item 6 is the first character left without a place.
    // AssignMusic is then called directly, because its return value is what is being tested.
    for (int i = 0; i < 6; ++i) Tap(Icon(i));
    ASSERT_EQ(manager->GetCharacterCount(), 6);
    EXPECT_FALSE(manager->AssignMusic(level->levelItems[6].get(), Entry(6).iconOn.Get()));
    EXPECT_EQ(manager->GetCharacterCount(), 6);
}

// Walks through a whole reset by game time: performers go one by one, the remaining slots follow,
// and then the slots are built again at the pace of a fresh opening.
TEST_F(StageFlowTest, ResetDropsSlotsEveryFifteenHundredthsThenRebuilds) {
    for (int i = 0; i < 3; ++i) Tap(Icon(i));
    LogCapture log;
    manager->resetButton->ClickEvent.Invoke();
    EXPECT_TRUE(manager->isResetting());
    std::vector<int> counts;
    // The count is read before each wait, so the values belong to 0, 0.15, 0.30 and 0.45 s after
    // the click. The three performers sit in the first three slots and are therefore the first to
    // go.
    for (int i = 0; i < 4; ++i) {
        counts.push_back(manager->GetCharacterCount());
        Run(0.15);
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 1, 0}));
    for (LevelItem* item : stage->Items()) EXPECT_TRUE(item->isAvailable());
    Run(0.15 * 3 + 0.05);  // the rest of the six slots
    EXPECT_FALSE(manager->isResetting());
    EXPECT_EQ(manager->Slots().size(), 1u) << "rebuild: the first slot at once";
    // The other five slots follow at 0.2 s each, with 0.05 s to spare.
    Run(0.2 * 5 + 0.05);
    EXPECT_EQ(manager->Slots().size(), 6u);
    EXPECT_FALSE(Clock().gameObject().activeSelf());
}

// The slot list is copied before the click and compared entry by entry half a second later. At
// 0.15 s per slot, a reset that had started would have changed it by then.
TEST_F(StageFlowTest, ResetOnAnEmptyStageOnlyLogsTheEvent) {
    auto before = manager->Slots();
    manager->resetButton->ClickEvent.Invoke();
    EXPECT_FALSE(manager->isResetting());
    Run(0.5);
    EXPECT_EQ(manager->Slots(), before);
}

// Leaves through the back handler with two performers sounding, then opens a level that uses the
// second layout. Slots, palette entries, performers, voices and the clock are each checked for
// traces of the first level.
TEST_F(StageFlowTest, LeavingAndOpeningAnotherLevelLeavesNothingOfTheFirst) {
    Tap(Icon(0));
    Tap(Icon(1));
    Run(1.0);
    stage->OnBackMenuHandler();
    EXPECT_FALSE(At("Canvas/StageScreen").activeSelf());
    auto other = MakeLevel("beta", 3, 0.5f, true);
    Open(*other);
    Run(0.1);
    EXPECT_EQ(manager->Slots().size(), 7u) << "layout 2";
    EXPECT_FALSE(At("Canvas/StageScreen/Slots/Form1").activeSelf());
    EXPECT_TRUE(At("Canvas/StageScreen/Slots/Form2").activeSelf());
    ASSERT_EQ(stage->Items().size(), 3u);
    // rfind with position 0 matches only at the start of the string, so this is a test for a
    // prefix. The voice check below uses it the other way round: no clip name may begin with
    // "alpha".
    for (LevelItem* item : stage->Items()) EXPECT_EQ(item->currentData->id.rfind("beta_", 0), 0u);
    EXPECT_EQ(manager->GetCharacterCount(), 0);
    EXPECT_TRUE(engine.FindObjectsOfType<CharacterItemController>().empty());
    for (const auto& v : audio->mixer().Voices()) EXPECT_EQ(v.clip.rfind("alpha", 0), std::string::npos) << v.clip;
    EXPECT_FALSE(Clock().gameObject().activeSelf());
}

// Opens the second level straight over a playing one, without going through the back handler.
// Palette entry 0 must then place the new level's character, which the id on the performer proves.
TEST_F(StageFlowTest, LevelChangeWhilePlayingRebuildsForTheNewLevel) {
    Tap(Icon(0));
    Tap(Icon(1));
    auto other = MakeLevel("beta", 2);
    Open(*other);
    EXPECT_EQ(manager->GetCharacterCount(), 0);
    EXPECT_EQ(manager->Slots().size(), 6u);
    Tap(Icon(0));
    EXPECT_EQ(Performer(0)->Config()->id, "beta_c0");
    EXPECT_FLOAT_EQ(manager->timeReset, 1.0f);
}

// A preview silences the performers already on stage, but one that arrives later starts unmuted.
// StartOf gives -1 until a performer has sounded, so a value of 0 or more proves that it joined
// the loop.
TEST_F(StageFlowTest, APerformerPlacedDuringAPreviewIsNotMuted) {
    Tap(Icon(0));
    Press(Performer(0), *Performer(0)->previewButton);
    Tap(Icon(1));
    EXPECT_FALSE(Performer(1)->IsMuted());
    Run(1.0);
    EXPECT_GE(StartOf(Performer(1)), 0) << "it joins at the next tick";
}

TEST_F(StageFlowTest, ATapOnThePerformerShowsItsPanel) {
    Tap(Icon(0));
    CharacterItemController* a = Performer(0);
    EXPECT_FALSE(a->uiClick->activeSelf());
    // The documented path (docs/stage.md), not one computed from the object.
    Tap(At("Canvas/StageScreen/Slots/Form1/Anchor_0/SoundGameplayItem(Clone)/Performer/TapArea"));
    EXPECT_TRUE(a->uiClick->activeSelf());
    // The mute button sits inside the UiClick panel, which is inactive until the tap above shows
    // it, so the order of the two taps matters. The star stands for the layout's name.
    Tap(At("Canvas/StageScreen/Slots/*/Anchor_0/SoundGameplayItem(Clone)/Performer/UiClick/BtnMute"));
    EXPECT_TRUE(a->IsMuted());
}

// A four-second loop leaves room to mute, miss a tick and unmute within known periods. A sounds as
// soon as it is placed and sets the beat; B has to wait for a tick.
TEST_F(StageFlowTest, APerformerMutedBeforeItsFirstTickStaysSilentUntilTheTickAfterUnmuting) {
    Open(*MakeLevel("slow", 2, 4.0f));
    Tap(Icon(0));
    Tap(Icon(1));
    CharacterItemController* b = Performer(1);
    Press(b, *b->muteButton);
    const int64_t aFirst = StartOf(Performer(0));
    // The taps before this have already used up part of the first loop, so 3.3 s is enough to pass
    // its end. The assertion on A's start, 192000 frames after its first, confirms that.
    Run(3.3);  // the first tick passes B by
    ASSERT_EQ(StartOf(Performer(0)), aFirst + Frames(4.0)) << "the tick has run";
    EXPECT_EQ(StartOf(b), -1);
    // The missed tick must not use up a variation, so B will still begin with its first clip.
    EXPECT_EQ(b->soundIndex, 0);
    Press(b, *b->muteButton);  // unmuted mid-loop: dances now, no sound yet
    EXPECT_FALSE(b->IsMuted());
    EXPECT_EQ(StartOf(b), -1);
    Run(4.0);
    EXPECT_EQ(StartOf(b), StartOf(Performer(0))) << "sounds from the following tick, with A";
}

// Opens a level without a theme first and one with a theme second, so the silence is checked
// before anything could have started the music.
TEST_F(StageFlowTest, TheLevelThemePlaysWhileTheStageIsOpenAndAnEmptyThemeIsSilent) {
    auto wav =
        audio::testing::MakeWav(audio::testing::Sine(440, 48000, 2, 48000), 48000, 2, audio::testing::WavKind::Pcm16);
    AssetCatalogue::Of(engine).AddFile("Sounds/Theme_T.wav", wav);
    auto& sound = engine.CreateObject({.name = "SoundController"}).AddComponent<SoundController>();
    // The music setting is switched on explicitly, so the silence of the first level comes from
    // its missing theme and not from the player's preference.
    PlayerPrefs::Of(engine).SetInt(SoundController::KEY_MUSIC, 1);
    LevelAsset* silent = MakeLevel("quiet", 1);
    Open(*silent);
    EXPECT_FALSE(sound.audioSource->isPlaying());
    LevelAsset* themed = MakeLevel("themed", 1);
    themed->soundTheme = "Theme_T";
    Open(*themed);
    ASSERT_TRUE(sound.audioSource->isPlaying());
    // Looks for the theme's name within the clip name, so a folder or extension around it does not
    // matter.
    EXPECT_NE(sound.audioSource->clip.name().find("Theme_T"), std::string::npos);
    EXPECT_FLOAT_EQ(sound.audioSource->volume(), LoadLevelController::kThemeVolume);
    EXPECT_TRUE(sound.audioSource->loop());
}

// Sets up the preview by direct calls instead of a button press, then compares both performers
// across one tick.
TEST_F(StageFlowTest, PreviewModeTicksRestartOnlyThePreviewedPerformer) {
    Tap(Icon(0));
    Tap(Icon(1));
    Run(1.0);
    CharacterItemController* a = Performer(0);
    CharacterItemController* b = Performer(1);
    // B's own button state is set before the manager changes mode; after both calls A is muted and
    // B is not.
    b->ChangePreviewButtonState(true);
    manager->ChangePlayMusicMode(PlayMusicMode::Preview);
    EXPECT_TRUE(a->IsMuted());
    EXPECT_FALSE(b->IsMuted());
    const int64_t aStart = StartOf(a), bStart = StartOf(b);
    const int aIndex = a->soundIndex;
    Run(1.0);
    EXPECT_EQ(StartOf(b), bStart + Frames(level->timeReset));
    EXPECT_EQ(a->soundIndex, aIndex);
    // A's start may stay the same or move by whole loops of 48000 frames. A restart at any other
    // moment would leave a remainder.
    EXPECT_EQ((StartOf(a) - aStart) % Frames(level->timeReset), 0) << "A runs on silently, not restarted";
}

// MakeLevel gives each character two variations, so the second is cut off before the level opens.
// The next index must then wrap from 0 back to 0 instead of pointing past the end of the list.
TEST_F(StageFlowTest, ASingleVariationRepeatsOnEveryLoop) {
    LevelAsset* one = MakeLevel("one", 1);
    one->levelItems[0]->animSoundConfig.resize(1);
    Open(*one);
    Tap(Icon(0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Performer(0)->audioSource->clip.name(), "one_c0_Sound_1");
        EXPECT_EQ(Performer(0)->soundIndex, 0);
        Run(1.0);
    }
}

// A tap anywhere on a palette entry: a locked character never reaches the stage, and an entry
// shows available exactly while its character is not on the stage.
struct EntryTapCase {
    const char* name;
    Vec2 offset;  // from the entry's centre, in fractions of its half size
    // Copied into the level item's isAds, which is what locks a character.
    bool locked;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const EntryTapCase& c, std::ostream* os) { *os << c.name; }

// Has its own SetUp because the lock must be on the level item before Open builds the palette from
// it.
class PaletteEntryTapTest : public StageFixture, public ::testing::WithParamInterface<EntryTapCase> {
protected:
    void SetUp() override {
        level = MakeLevel("tap", 2);
        level->levelItems[0]->isAds = GetParam().locked;
        Open(*level);
    }
    // Turns the offset into a point on the canvas: for an entry 200 wide, -0.98 lies 98 to the
    // left of its centre. Press and release hit the same point, and 0.3 s is left for the result
    // to settle.
    void TapEntryAt(Vec2 offset) {
        GameObject& g = Entry(0).gameObject();
        const Vec2 c = CenterOf(g);
        const Rect r = g.transform().rect();
        const Vec2 at{c.x + offset.x * r.width / 2, c.y + offset.y * r.height / 2};
        Pointer(PointerPhase::Down, at);
        Pointer(PointerPhase::Up, at);
        Run(0.3);
    }
    // Searches the slots for the character's config instead of asking the entry, so the test can
    // compare the entry's state with an independent answer.
    bool OnStage() const {
        for (SoundGameplayItem* s : manager->Slots())
            if (auto* p = s->CurrentCharacterItemController(); p && p->Config() == level->levelItems[0].get())
                return true;
        return false;
    }
    LevelAsset* level = nullptr;
};

TEST_P(PaletteEntryTapTest, KeepsTheLockAndTheEntryStateTrue) {
    for (int tap = 0; tap < 2; ++tap) {  // place, then take back
        TapEntryAt(GetParam().offset);
        SCOPED_TRACE(tap);
        if (GetParam().locked) {
            EXPECT_FALSE(OnStage()) << "a locked character was placed";
        }
        // Holds after either tap and for both kinds of entry: a locked one stays available because
        // its character never gets on stage.
        EXPECT_EQ(Entry(0).isAvailable(), !OnStage());
    }
}

// An offset of 0.98 stays just inside the entry's edge, where a tap could miss the icon but still
// hit the entry. Centre, left edge and a corner are each tried unlocked and locked.
INSTANTIATE_TEST_SUITE_P(Stage, PaletteEntryTapTest,
                         ::testing::Values(EntryTapCase{"Centre", {0, 0}, false},
                                           EntryTapCase{"NearLeftEdge", {-0.98f, 0}, false},
                                           EntryTapCase{"NearCorner", {0.98f, 0.98f}, false},
                                           EntryTapCase{"LockedCentre", {0, 0}, true},
                                           EntryTapCase{"LockedNearLeftEdge", {-0.98f, 0}, true},
                                           EntryTapCase{"LockedNearCorner", {0.98f, -0.98f}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a palette entry draws in each of its states: the picture it shows, untinted (the
// template's stand-in colour must not multiply the icon's own colours, nor dim the greyed one).
struct IconTintCase {
    const char* name;
    bool locked;
    bool placed;
    bool coloured;  // the coloured icon shows (else the greyed one)
};
void PrintTo(const IconTintCase& c, std::ostream* os) { *os << c.name; }

class PaletteIconTintTest : public StageFixture, public ::testing::WithParamInterface<IconTintCase> {
protected:
    // The level keeps the addresses of these sprites and the test compares addresses, so they are
    // members that last for the whole test body.
    grooble::Sprite on, off;
};

// Builds the level in the body, since the lock and both pictures must be set before Open. Placing
// the character is what turns the entry grey.
TEST_P(PaletteIconTintTest, ShowsThePictureInItsOwnColours) {
    const IconTintCase& c = GetParam();
    on.name = "icon_on";
    off.name = "icon_off";
    LevelAsset* level = MakeLevel("tint", 2);
    level->levelItems[0]->iconOn = &on;
    level->levelItems[0]->iconOff = &off;
    level->levelItems[0]->isAds = c.locked;
    Open(*level);
    if (c.placed) Tap(Icon(0));
    LevelItem& entry = Entry(0);
    EXPECT_EQ(entry.isLocked(), c.locked);
    Image* onImg = entry.iconOn->GetComponent<Image>();
    Image* offImg = entry.iconOff.Get();
    ASSERT_TRUE(onImg && offImg);
    // The two icons are hidden in different ways: the coloured one by switching its object off,
    // the greyed one by disabling only its Image component.
    EXPECT_EQ(entry.iconOn->gameObject().activeInHierarchy(), c.coloured);
    EXPECT_EQ(offImg->enabled(), !c.coloured);
    Image* shown = c.coloured ? onImg : offImg;
    EXPECT_EQ(shown->sprite, c.coloured ? &on : &off);
    EXPECT_EQ(shown->color, grooble::Color::White());
}

// Locked and placed together is left out because a locked character never reaches the stage.
INSTANTIATE_TEST_SUITE_P(Stage, PaletteIconTintTest,
                         ::testing::Values(IconTintCase{"Normal", false, false, true},
                                           IconTintCase{"Greyed", false, true, false},
                                           IconTintCase{"Locked", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The number is expected in its shortest form: 8.0f without a decimal part, and 0.1f as "0.1"
// although the float stored is nearer 0.10000000149.
TEST_F(StageFlowTest, SetTimeResetLogsTheValueInPlainDecimals) {
    const std::pair<float, const char*> cases[] = {
        {7.5f, "7.5"}, {8.0f, "8"}, {10.0f, "10"}, {0.1f, "0.1"}, {120.0f, "120"}};
    for (auto [value, text] : cases) {
        // A new capture for each value keeps earlier lines out, so the comparison also proves that
        // the call logs exactly one info line.
        LogCapture log;
        manager->OnSetTimeResetPlay(value);
        EXPECT_EQ(log.Infos(), std::vector<std::string>{std::string("OnSetTimeResetPlay") + text}) << value;
    }
}

}  // namespace
}  // namespace stage_testing

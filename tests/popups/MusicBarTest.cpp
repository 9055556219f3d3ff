/*
 * Checks that the music bar's timer, the sound channel and the pause picture stay in agreement
 * whatever the player or a level does. The fixture fills a three-track playlist, builds the bar on
 * a canvas, hands it the playlist and two pictures, then runs one frame so the first track starts.
 * The tests press buttons, hide and show the bar or switch music off and on, and compare the
 * timer's position with the clip's name and position. A last group measures the bar's parts on the
 * canvas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/Observer.h"
#include "game/scenes/MusicBarBuilder.h"
#include "game/stage_core/MenuTapGameController.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/popups/PopupFixture.h"

namespace {

using namespace grooble;

// Three tracks of 2, 3 and 1 s (whole fixed steps, so the timer lands exactly).
class MusicBar : public PopupFixture {
protected:
    // The playlist and pictures must be in place before the Advance at the end, because that frame
    // runs Start, which already plays a track.
    MusicBar() {
        auto& catalogue = AssetCatalogue::Of(engine);
        const double lengths[] = {2.0, 3.0, 1.0};
        for (int i = 0; i < 3; ++i) {
            const std::string id = "Track_" + std::to_string(i + 1);
            // Frames count per channel: 2 s gives 96000 frames, and the silent stereo clip below
            // needs twice as many samples.
            const auto frames = int64_t(lengths[i] * 48000);
            catalogue.AddFile("Sounds/" + id + ".wav",
                              audio::testing::MakeWav(audio::testing::Sine(220 * (i + 1), 48000, 2, frames, 0.2f),
                                                      48000, 2, audio::testing::WavKind::Pcm16));
            // The entry's clip is silent but as long as the tone in the catalogue, and its path is
            // the one the tone was added under, so both sources agree on the track's length.
            playlist.dataSounds.push_back(
                {id, "Song " + std::to_string(i + 1),
                 audio::AudioClip::FromSamples(id, std::vector<float>(size_t(frames) * 2, 0.f)), lengths[i],
                 "Sounds/" + id + ".wav"});
        }
        GameObject& canvas = engine.CreateObject({.name = "Canvas", .rect = true});
        canvas.AddComponent<Canvas>();
        host = &BuildMusicPlayerBar(engine, canvas);
        host->soundAutoNext->soundMusicData = &playlist;
        widget = host->soundMusicUis[0].Get();
        // The paused picture comes first and the playing one second. The tests compare addresses,
        // so the sprites can stay blank.
        widget->pauseSprites = {&pausedPicture, &playingPicture};
        engine.Advance(1.0 / 128);  // Start: the first track plays
    }
    SoundAutoNext& timer() { return *host->soundAutoNext; }
    const Sprite* PausePicture(SoundMusicUI& w) { return w.btnPause->GetComponent<Image>()->sprite; }
    // Gives an empty name when the channel has no clip, so a failed search reads as a missing
    // track.
    std::string MusicClip() { return sound->audioSource->clip ? sound->audioSource->clip.name() : ""; }

    SoundMusicData playlist;
    MenuTapGameController* host = nullptr;
    SoundMusicUI* widget = nullptr;
    Sprite pausedPicture, playingPicture;
};

TEST_F(MusicBar, PlaysTheFirstTrackAndShowsItsNameAndProgress) {
    EXPECT_TRUE(log.Contains("Show tap menu"));
    EXPECT_EQ(timer().currentSound, 0);
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_NE(MusicClip().find("Track_1"), std::string::npos);
    // Together with the constructor's 1/128 s this makes exactly one second, half of the 2 s
    // track, hence the fill of 0.5.
    engine.Advance(1.0 - 1.0 / 128);
    EXPECT_EQ(widget->txtSoundName->text, "Song 1");
    EXPECT_NEAR(widget->imgFilled->fillAmount(), 0.5f, 0.02f);
    EXPECT_EQ(engine.FindByPath("Canvas/MusicPlayerBar/Bar/Pause"), &widget->btnPause->gameObject());
}

// Each advance is as long as the track then playing (2, 3, then 1 s), so each crosses one track
// end and the index goes 0, 1, 2, 0.
TEST_F(MusicBar, AdvancesWhenTheTimerReachesTheClipLengthAndWrapsRound) {
    engine.Advance(2.0);
    EXPECT_EQ(timer().currentSound, 1);
    EXPECT_NE(MusicClip().find("Track_2"), std::string::npos);
    engine.Advance(3.0);
    EXPECT_EQ(timer().currentSound, 2);
    engine.Advance(1.0);
    EXPECT_EQ(timer().currentSound, 0) << "after the last track comes the first";
}

// The indices count from 0 in the playlist of three, so next from 2 wraps to 0 and previous from 0
// wraps to 2.
struct SkipCase {
    const char* name;
    int from;
    bool next;
    int to;
};
class MusicBarSkip : public MusicBar, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(MusicBarSkip, StartsTheChosenTrackFromItsBeginning) {
    const SkipCase& c = GetParam();
    // Sets the index first and then starts it. The expected results hold only if StartNextMusic
    // plays the index it finds, without stepping on.
    timer().currentSound = c.from;
    timer().StartNextMusic();
    engine.Advance(0.5);
    PressAndWait(c.next ? widget->btnNextRight : widget->btnNextLeft);
    EXPECT_EQ(timer().currentSound, c.to);
    // PressAndWait lets about 0.3 s pass after the press. A track that had not restarted would
    // stand near 0.8 s.
    EXPECT_NEAR(timer().timeCurrentValue(), 0.3f, 0.02f) << "restarted at the press";
    EXPECT_EQ(PausePicture(*widget), &playingPicture);
}

INSTANTIATE_TEST_SUITE_P(Skips, MusicBarSkip,
                         ::testing::Values(SkipCase{"NextOnLastPlaysFirst", 2, true, 0},
                                           SkipCase{"PreviousOnFirstPlaysLast", 0, false, 2},
                                           SkipCase{"Next", 0, true, 1}, SkipCase{"Previous", 2, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicBar, PauseStopsTimerAndMusicAndResumeGoesOnFromTheShownPosition) {
    engine.Advance(0.5);
    PressAndWait(widget->btnPause);
    EXPECT_TRUE(sound->IsPauseMusic);
    EXPECT_FALSE(sound->audioSource->isPlaying());
    EXPECT_EQ(PausePicture(*widget), &pausedPicture);
    const float at = timer().timeCurrentValue();
    // Five seconds is longer than the track, so a timer still running would have moved on to
    // another one.
    engine.Advance(5.0);
    EXPECT_EQ(timer().timeCurrentValue(), at);
    EXPECT_EQ(timer().currentSound, 0);
    // Press is used without the wait, so that the clip's position can be compared with the paused
    // one before time moves on.
    Press(*widget->btnPause);
    EXPECT_FALSE(sound->IsPauseMusic);
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_EQ(PausePicture(*widget), &playingPicture);
    EXPECT_NEAR(sound->audioSource->time(), at, 1.0 / 64) << "the clip goes on where the bar stands";
    // The clip and the timer end together: the track sounds to its end, then the next starts.
    engine.Advance(2.0 - at - 0.05);
    // The bar now stands about 0.05 s before the end of the 2 s track. The 0.1 s below carries it
    // past the end, so a clip that resumed out of step would show up on either side.
    EXPECT_EQ(timer().currentSound, 0);
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_NEAR(sound->audioSource->time(), timer().timeCurrentValue(), 1.0 / 64);
    engine.Advance(0.1);
    EXPECT_EQ(timer().currentSound, 1);
    EXPECT_NE(MusicClip().find("Track_2"), std::string::npos);
}

// Hiding pauses the music without a press by the player, so showing the bar again is enough to
// resume it. A pause the player chose behaves differently, as MusicBarPauseLasts checks.
TEST_F(MusicBar, HidingStopsTheMusicAndShowingResumes) {
    host->OnShow(false);
    EXPECT_FALSE(host->gameObject().activeSelf());
    EXPECT_TRUE(sound->IsPauseMusic);
    EXPECT_FALSE(sound->audioSource->isPlaying());
    const float at = timer().timeCurrentValue();
    engine.Advance(3.0);
    EXPECT_EQ(timer().timeCurrentValue(), at);
    host->OnShow(true);
    EXPECT_TRUE(host->gameObject().activeSelf());
    EXPECT_FALSE(sound->IsPauseMusic);
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_NEAR(sound->audioSource->time(), at, 1.0 / 64);
    EXPECT_EQ(PausePicture(*widget), &playingPicture);
}

// What a level leaves in the music channel when the bar comes back: its theme, looping, or
// nothing (music stopped). Either way the bar plays the track it names, from where it shows.
struct ComeBackCase {
    const char* name;
    bool themePlays;
};
class MusicBarComeBack : public MusicBar, public ::testing::WithParamInterface<ComeBackCase> {};

TEST_P(MusicBarComeBack, PlaysTheNamedTrackFromTheShownPosition) {
    AssetCatalogue::Of(engine).AddFile(
        "Sounds/Theme_Level.wav", audio::testing::MakeWav(audio::testing::Sine(330, 48000, 2, 48000 * 4, 0.2f), 48000,
                                                          2, audio::testing::WavKind::Pcm16));
    engine.Advance(0.75);
    host->OnShow(false);  // a level opens
    if (GetParam().themePlays) sound->PlayMusic("Theme_Level", true, 0.5f);
    // Longer than both the 2 s track and the 4 s theme, so a looping theme is still in the channel
    // while the bar's timer must have stood still at about 0.76 s.
    engine.Advance(6.0);
    const float at = timer().timeCurrentValue();
    host->OnShow(true);  // back on the menu
    EXPECT_NE(MusicClip().find("Track_1"), std::string::npos) << MusicClip();
    EXPECT_EQ(widget->txtSoundName->text, "Song 1");
    EXPECT_TRUE(sound->audioSource->isPlaying());
    // The theme was started looping, so this and the volume below show that the bar restores its
    // own settings along with its clip.
    EXPECT_FALSE(sound->audioSource->loop());
    EXPECT_FLOAT_EQ(sound->audioSource->volume(), SoundAutoNext::kTrackVolume);
    EXPECT_NEAR(sound->audioSource->time(), at, 1.0 / 64);
    // Matching once on return is not enough: the clip and the timer must also run on together.
    engine.Advance(0.5);
    EXPECT_NEAR(sound->audioSource->time(), timer().timeCurrentValue(), 1.0 / 64);
}
INSTANTIATE_TEST_SUITE_P(Cases, MusicBarComeBack,
                         ::testing::Values(ComeBackCase{"ThemeStillPlaying", true},
                                           ComeBackCase{"MusicStopped", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicBar, MusicOffSilencesTheTrackAndStopsTheBarAndOnResumesWhereItStands) {
    engine.Advance(0.5);
    // The switch is flipped on the sound object and not through the bar, so the bar has to notice
    // the change itself and show the paused picture.
    sound->IsOnMusic(false);
    EXPECT_FALSE(sound->audioSource->isPlaying());
    EXPECT_EQ(PausePicture(*widget), &pausedPicture) << "no playing picture over silence";
    const float at = timer().timeCurrentValue();
    // Only about 1.5 s of the track is left, so a timer that ignored the switch would have changed
    // tracks by now.
    engine.Advance(3.0);
    EXPECT_EQ(timer().timeCurrentValue(), at) << "the bar does not move over silence";
    EXPECT_EQ(timer().currentSound, 0);
    sound->IsOnMusic(true);
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_NE(MusicClip().find("Track_1"), std::string::npos);
    EXPECT_NEAR(sound->audioSource->time(), at, 1.0 / 64);
    EXPECT_EQ(PausePicture(*widget), &playingPicture);
    engine.Advance(0.5);
    EXPECT_NEAR(timer().timeCurrentValue(), at + 0.5f, 0.02f);
}

// IsOnMusic sets the switch when given a value and reads it when called without one. Here the play
// button has to turn the switch back on, or the bar would show playing over silence.
TEST_F(MusicBar, PlayWhileMusicIsSwitchedOffSwitchesItOn) {
    sound->IsOnMusic(false);
    engine.Advance(0.3);
    PressAndWait(widget->btnPause);
    EXPECT_TRUE(sound->IsOnMusic());
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_EQ(PausePicture(*widget), &playingPicture);
}

// A pause lasts until the player plays: a visit to a mode, with or without its theme, and
// switching music off and on leave the bar paused and silent.
struct PauseLastsCase {
    const char* name;
    bool visitWithTheme;
    bool flipMusic;
};
class MusicBarPauseLasts : public MusicBar, public ::testing::WithParamInterface<PauseLastsCase> {};

// The player's pause has to outlive everything that otherwise resumes the music: showing the bar,
// and switching music on. Only the last press may end it.
TEST_P(MusicBarPauseLasts, UntilThePlayerPlays) {
    const PauseLastsCase& c = GetParam();
    AssetCatalogue::Of(engine).AddFile(
        "Sounds/Theme_Level.wav", audio::testing::MakeWav(audio::testing::Sine(330, 48000, 2, 48000 * 4, 0.2f), 48000,
                                                          2, audio::testing::WavKind::Pcm16));
    engine.Advance(0.5);
    PressAndWait(widget->btnPause);
    const float at = timer().timeCurrentValue();
    host->OnShow(false);
    if (c.visitWithTheme) sound->PlayMusic("Theme_Level", true, 0.5f);
    engine.Advance(1.0);
    // This first flip happens while the bar is hidden, so the theme must come back even though the
    // bar's own track is paused.
    if (c.flipMusic) {
        sound->IsOnMusic(false);
        sound->IsOnMusic(true);
    }
    if (c.visitWithTheme) {
        EXPECT_TRUE(sound->audioSource->isPlaying()) << "the theme is the mode's own";
    }
    host->OnShow(true);
    // In the theme cases this also means that showing the bar silences the theme, although the
    // track it names does not start.
    EXPECT_FALSE(sound->audioSource->isPlaying());
    EXPECT_TRUE(sound->IsPauseMusic);
    EXPECT_EQ(PausePicture(*widget), &pausedPicture);
    engine.Advance(2.0);
    EXPECT_EQ(timer().timeCurrentValue(), at);
    // The second flip happens with the bar on screen, where switching music on must not start the
    // paused track.
    if (c.flipMusic) {
        sound->IsOnMusic(false);
        sound->IsOnMusic(true);
        EXPECT_FALSE(sound->audioSource->isPlaying());
    }
    // The press must bring back the bar's own track from its pause, not the theme that was last in
    // the channel.
    PressAndWait(widget->btnPause);
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_NE(MusicClip().find("Track_1"), std::string::npos);
    EXPECT_EQ(PausePicture(*widget), &playingPicture);
}
INSTANTIATE_TEST_SUITE_P(Cases, MusicBarPauseLasts,
                         ::testing::Values(PauseLastsCase{"VisitWithoutTheme", false, false},
                                           PauseLastsCase{"VisitWithTheme", true, false},
                                           PauseLastsCase{"MusicSwitchedOffAndOn", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicBar, NextAfterAPauseIsThePlayerPlaying) {
    PressAndWait(widget->btnPause);
    PressAndWait(widget->btnNextRight);
    // Skipping clears the player's pause, not just the silence. The hide and show below depend on
    // it: with the mark still set, the bar would come back paused.
    EXPECT_FALSE(timer().pausedByPlayer);
    host->OnShow(false);
    host->OnShow(true);
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_EQ(PausePicture(*widget), &playingPicture);
}

TEST_F(MusicBar, ShowingWhileTheTrackPlaysInStepLeavesItAlone) {
    engine.Advance(0.5);
    // The start frame would change if the clip were started again, so an exact match shows that
    // playback was not touched, which comparing positions within a tolerance could miss.
    const int64_t start = sound->audioSource->startFrame();
    host->OnShow(true);
    EXPECT_EQ(sound->audioSource->startFrame(), start) << "no restart, no fade";
}

TEST_F(MusicBar, TwoWidgetsAlwaysShowTheSamePausePicture) {
    // The second widget is built by hand with just the parts this test uses. It has to join the
    // host's list before the next frame, so that its buttons are bound and it is updated along
    // with the first.
    GameObject& second = engine.CreateObject({.name = "Second", .parent = &host->gameObject(), .rect = true});
    auto& other = second.AddComponent<SoundMusicUI>();
    other.btnPause = UiKit::AddButton(second, "Pause", "", {0, 0}, {100, 100});
    other.btnNextRight = UiKit::AddButton(second, "Next", "", {0, 0}, {100, 100});
    other.pauseSprites = widget->pauseSprites;
    host->soundMusicUis.emplace_back(other);
    engine.Advance(1.0 / 64);
    // Pausing goes through the second widget and the skip through the first, so both directions of
    // the update are checked.
    PressAndWait(other.btnPause);
    EXPECT_EQ(PausePicture(*widget), &pausedPicture);
    EXPECT_EQ(PausePicture(other), &pausedPicture);
    PressAndWait(widget->btnNextRight);
    EXPECT_EQ(PausePicture(*widget), &playingPicture);
    EXPECT_EQ(PausePicture(other), &playingPicture);
}

TEST_F(MusicBar, AOneTrackPlaylistRestartsOnNext) {
    // With one entry, the step after index 0 wraps back to 0, so only the position can show the
    // restart: about 0.3 s after the press, against 1.0 s had the track simply run on.
    playlist.dataSounds.resize(1);
    timer().currentSound = 0;
    engine.Advance(0.7);
    PressAndWait(widget->btnNextRight);
    EXPECT_EQ(timer().currentSound, 0);
    EXPECT_NEAR(timer().timeCurrentValue(), 0.3f, 0.02f);
}

}  // namespace

namespace {

using namespace grooble;

// An object's rect in canvas units (the test canvas is unscaled).
grooble::Rect WorldRect(grooble::GameObject& g) {
    // Maps two opposite corners, then takes the smaller coordinate and the absolute difference, so
    // a mirrored object still gets a positive size: corners at x 30 and 10 give x 10 and width 20.
    // Two corners are enough only while nothing is rotated by an odd angle.
    const grooble::Rect r = g.transform().rect();
    const grooble::Vec2 a = g.transform().WorldMatrix().Apply({r.x, r.y});
    const grooble::Vec2 b = g.transform().WorldMatrix().Apply({r.x + r.width, r.y + r.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Units between two rects along x (negative: they overlap).
float GapX(const grooble::Rect& left, const grooble::Rect& right) { return right.x - (left.x + left.width); }

struct ApartCase {
    const char* left;
    const char* right;
    float minGap;  // UI units
};
class MusicBarLayout : public MusicBar, public ::testing::WithParamInterface<ApartCase> {};

// Each case must name the part on the left first, since the gap is measured from its right edge to
// the other's left edge. A minimum of 0 lets parts touch but not overlap. Only the horizontal
// direction is checked.
TEST_P(MusicBarLayout, NeighboursKeepApartInsideTheBar) {
    const ApartCase& c = GetParam();
    GameObject* a = engine.FindByPath(std::string("Canvas/MusicPlayerBar/Bar/") + c.left);
    GameObject* b = engine.FindByPath(std::string("Canvas/MusicPlayerBar/Bar/") + c.right);
    GameObject* bar = engine.FindByPath("Canvas/MusicPlayerBar/Bar");
    ASSERT_TRUE(a && b && bar);
    EXPECT_GE(GapX(WorldRect(*a), WorldRect(*b)), c.minGap) << c.left << " | " << c.right;
    const grooble::Rect outer = WorldRect(*bar);
    for (GameObject* g : {a, b}) {
        const grooble::Rect r = WorldRect(*g);
        EXPECT_GE(r.x, outer.x) << g->name();
        EXPECT_LE(r.x + r.width, outer.x + outer.width) << g->name();
    }
}
// The pairs form a chain from Prev to TrackName, so a new part in the bar needs a pair with each
// of its neighbours. The test names are built from both parts, such as Prev_Pause.
INSTANTIATE_TEST_SUITE_P(Parts, MusicBarLayout,
                         ::testing::Values(ApartCase{"Prev", "Pause", 0}, ApartCase{"Pause", "Next", 0},
                                           ApartCase{"Next", "Note", 0},
                                           // The glyph's box and the name's (which starts at its left edge).
                                           ApartCase{"Note", "TrackName", 12}),
                         [](const auto& info) { return std::string(info.param.left) + "_" + info.param.right; });

}  // namespace

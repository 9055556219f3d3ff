/*
 * Plays AudioSource components inside a complete engine and checks when they start, how long they
 * sound and what they leave behind. Each test gives a source a generated clip, starts it and moves
 * game time on with Advance; nothing waits for real time. Results are read from the source itself
 * and from the mixer's voices, and where a source was stopped or destroyed the tests advance a
 * little before looking at the mixer. The later tests cover clips that decode on first use and the
 * recorded stereo output.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/setup/Subsystems.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/audio/MixerFixture.h"

namespace grooble {
namespace {

using audio::kSampleRate;

// The test framework builds a new fixture for each test, so every test starts with its own engine
// and an empty mixer.
class AudioSourceTest : public ::testing::Test {
protected:
    // Without an object it makes a new one. Passing the same object again adds another separate
    // source to it.
    AudioSource& NewSource(GameObject* on = nullptr) {
        GameObject& g = on ? *on : engine.CreateObject({.name = "Source"});
        return g.AddComponent<AudioSource>();
    }
    AudioEngine& audio() { return AudioEngine::Of(engine); }

    StandardEngine engine;
};

// Starts sources from inside one fixed step, as a loop-clock tick does.
class Starter : public Component {
public:
    // Not owned; the sources must outlive the step in which they are played.
    std::vector<AudioSource*> sources;
    // Stays at -1 until the test picks a step, so nothing starts early.
    int64_t atStep = -1;

protected:
    void FixedUpdate() override {
        // An exact match, so the sources are started in one step and not again in later ones.
        if (engine().time().fixedStepIndex != atStep) return;
        for (AudioSource* s : sources) s->Play();
    }
};

TEST_F(AudioSourceTest, SourcesPlayedInOneStepStartOnItsStampedFrame) {
    GameObject& performer = engine.CreateObject({.name = "Stage"});
    auto& starter = performer.AddComponent<Starter>();
    for (int i = 0; i < 8; ++i) {
        AudioSource& s = NewSource(&performer);  // several sources on one object: channels
        // Each clip has its own length, from 48000 to 48070 frames, and loops so that all eight
        // voices are still there to be counted.
        s.clip = audio::testing::ImpulseClip(48000 + 10 * i, 0.05f);
        s.SetLoop(true);
        starter.sources.push_back(&s);
    }
    starter.atStep = 77;
    // One call runs many fixed steps, step 77 among them. The start must therefore come from the
    // frame stamped on that step, not from the moment the call began.
    engine.Advance(1.0);
    const auto voices = audio().mixer().Voices();
    // Without this count an empty list would pass the loop below.
    ASSERT_EQ(voices.size(), 8u);
    for (const auto& v : voices) EXPECT_EQ(v.startFrame, audio().clock().FrameOfStep(77));
    for (AudioSource* s : starter.sources) EXPECT_EQ(s->startFrame(), audio().clock().FrameOfStep(77));
}

// Half a second of clip: at 0.25 s it is halfway, and at 0.55 s it is over and its time is back at
// 0.
TEST_F(AudioSourceTest, OneTimeClipPlaysForItsLengthOfGameTime) {
    AudioSource& s = NewSource();
    s.clip = audio::testing::ConstantClip(kSampleRate / 2, 0.1f);  // 0.5 s
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    engine.Advance(0.25);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.25, 1.0 / 128);
    engine.Advance(0.3);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0);
}

// Starting at 0.75 of a 1 s clip leaves 0.25 s: after 0.2 s the time is 0.95, and 0.1 s later the
// end has passed.
TEST_F(AudioSourceTest, PlayFromStartsThatFarInAndEndsWhenTheClipDoes) {
    AudioSource& s = NewSource();
    s.clip = audio::testing::ConstantClip(kSampleRate, 0.1f);  // 1 s
    s.PlayFrom(0.75);
    EXPECT_NEAR(s.time(), 0.75, 1.0 / 128);
    engine.Advance(0.2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.95, 1.0 / 64);
    engine.Advance(0.1);
    EXPECT_FALSE(s.isPlaying()) << "the rest of the clip, not a whole clip";
}

// After 2.5 s a 1 s loop is half a second into its third pass. With looping off, that pass still
// runs to its end: 0.4 s later it is at 0.9, and 0.2 s after that it is done.
TEST_F(AudioSourceTest, LoopKeepsPlayingAndTimeWraps) {
    AudioSource& s = NewSource();
    s.clip = audio::testing::ConstantClip(kSampleRate, 0.1f);  // 1 s
    s.SetLoop(true);
    s.Play();
    engine.Advance(2.5);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5, 1.0 / 64);
    s.SetLoop(false);  // finishes the pass it is in
    engine.Advance(0.4);
    EXPECT_TRUE(s.isPlaying());
    engine.Advance(0.2);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, StopEndsClipAndOneShots) {
    AudioSource& s = NewSource();
    s.clip = audio::testing::ConstantClip(kSampleRate, 0.1f);
    s.Play();
    // Three times as long as the clip, so at 1.5 s the clip has ended and only the one-shot can
    // make isPlaying true.
    s.PlayOneShot(audio::testing::ConstantClip(kSampleRate * 3, 0.1f), 0.5f);
    engine.Advance(1.5);
    EXPECT_TRUE(s.isPlaying());  // the one-shot still sounds
    s.Stop();
    // The source reports silence at once, while the mixer is looked at after a short advance.
    EXPECT_FALSE(s.isPlaying());
    engine.Advance(0.1);
    EXPECT_TRUE(audio().mixer().Voices().empty());
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayWhileDisabledDoesNothing) {
    AudioSource& s = NewSource();
    s.clip = audio::testing::ConstantClip(kSampleRate, 0.1f);
    s.SetLoop(true);
    s.Play();
    // The clip loops, so it could not have ended by itself. The Play below must neither sound nor
    // be kept for later.
    s.SetEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    engine.Advance(0.1);
    EXPECT_TRUE(audio().mixer().Voices().empty());
}

TEST_F(AudioSourceTest, MutedSourceKeepsRunningSilently) {
    AudioSource& s = NewSource();
    s.clip = audio::testing::ConstantClip(kSampleRate, 0.1f);
    s.SetLoop(true);
    s.Play();
    // Kept for comparison: an unchanged start frame shows that the same voice ran on and was not
    // started anew when the volume went to 0.
    const int64_t start = s.startFrame();
    engine.Advance(0.3);
    s.SetVolume(0);
    engine.Advance(0.3);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.startFrame(), start);
    EXPECT_EQ(audio().mixer().Voices().size(), 1u);
}

TEST_F(AudioSourceTest, DestroyedSourceReleasesItsVoices) {
    AudioSource& s = NewSource();
    s.clip = audio::testing::ConstantClip(kSampleRate, 0.1f);
    s.SetLoop(true);
    s.Play();
    engine.Advance(0.1);
    // The clip loops, so an empty mixer can only come from the destruction. The reference to the
    // source must not be used after this.
    engine.Destroy(&s.gameObject());
    engine.Advance(0.1);
    EXPECT_TRUE(audio().mixer().Voices().empty());
}

// A source belongs to the engine of its object, not to whichever engine was made last: its
// channel goes back to its own mixer, and the newer engine's voice on the same channel number
// keeps sounding.
TEST_F(AudioSourceTest, DestroyedSourceReleasesItsChannelInItsOwnEngine) {
    AudioSource& s = NewSource();
    s.clip = audio::testing::ConstantClip(kSampleRate, 0.1f);
    s.SetLoop(true);
    s.Play();
    engine.Advance(0.1);

    // Made while the first engine still plays, so it is the newest one when the source is
    // destroyed.
    StandardEngine newer;
    AudioSource& other = newer.CreateObject({.name = "Other"}).AddComponent<AudioSource>();
    other.clip = audio::testing::ConstantClip(kSampleRate, 0.1f);
    other.SetLoop(true);
    other.Play();
    newer.Advance(0.1);
    ASSERT_EQ(AudioEngine::Of(newer).mixer().Voices().size(), 1u);
    // The test rests on both voices having the same channel number; otherwise a release sent to
    // the wrong engine would hit nothing and go unseen.
    ASSERT_EQ(AudioEngine::Of(newer).mixer().Voices()[0].channel, audio().mixer().Voices()[0].channel);

    engine.Destroy(&s.gameObject());
    engine.Advance(0.1);
    // Both engines move on, so a stop that reached the wrong mixer would take effect before the
    // checks.
    newer.Advance(0.1);
    EXPECT_TRUE(audio().mixer().Voices().empty());
    EXPECT_EQ(AudioEngine::Of(newer).mixer().Voices().size(), 1u);
    EXPECT_TRUE(other.isPlaying());
}

// ---- clips that decode on first use ----

audio::AudioClip LazyClip(const std::string& name, double seconds) {
    // Encodes a real Ogg Vorbis tone, since a lazy clip needs encoded bytes to decode later; 0.2 s
    // becomes a fifth of kSampleRate frames.
    const auto bytes = audio::testing::MakeOgg(
        audio::testing::Sine(330, kSampleRate, 1, int64_t(seconds * kSampleRate)), kSampleRate, 1);
    return audio::AudioClip::FromBytes(bytes, name, {.lazy = true, .int16 = true}).clip();
}

TEST_F(AudioSourceTest, PlayDecodesTheClipBeforeItsStartIsQueued) {
    AudioSource& s = NewSource();
    s.clip = LazyClip("loop.ogg", 1.0);
    ASSERT_TRUE(s.clip);
    // Shows that the clip was still undecoded, so that being ready below is the work of Play.
    ASSERT_FALSE(s.clip.ready());
    s.SetLoop(true);
    s.Play();
    EXPECT_TRUE(s.clip.ready());
    const audio::AudioClip shot = LazyClip("shot.ogg", 0.2);
    s.PlayOneShot(shot);
    EXPECT_TRUE(shot.ready());
    // No time has passed since the two calls, yet both the loop and the one-shot are already
    // voices.
    EXPECT_EQ(audio().mixer().Voices().size(), 2u);
}

// Each clip lasts 1.5 s and the budget is 1 s a frame, so one frame cannot finish even the first.
// Four clips make 6 s of audio, which the ten further frames cover.
TEST_F(AudioSourceTest, PrefetchDecodesOverFramesAndReleasesTheSetBefore) {
    std::vector<audio::AudioClip> first, second;
    for (int i = 0; i < 4; ++i) first.push_back(LazyClip("a" + std::to_string(i), 1.5));
    for (int i = 0; i < 2; ++i) second.push_back(LazyClip("b" + std::to_string(i), 1.5));
    second.push_back(first[0]);                   // shared by both sets: kept
    audio().prefetchFramesPerPump = kSampleRate;  // 1 s of audio a frame
    audio().PrefetchClips(first);
    engine.Advance(1.0 / 64.0);  // one frame: the first clip is not finished yet
    EXPECT_FALSE(first[0].ready());
    EXPECT_GT(audio().prefetchPending(), 0u);
    engine.Advance(10 / 64.0);
    for (const auto& c : first) EXPECT_TRUE(c.ready()) << c.name();
    EXPECT_EQ(audio().prefetchPending(), 0u);

    // A voice of the first set keeps sounding on its own reference.
    AudioSource& s = NewSource();
    s.clip = first[1];
    s.SetLoop(true);
    s.Play();
    // Swapping sets acts at once, before any frame runs: the shared first[0] stays decoded and the
    // other three are let go. That includes first[1], which is sounding; its voice holds the
    // samples it needs.
    audio().PrefetchClips(second);
    EXPECT_TRUE(first[0].ready());
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(first[size_t(i)].ready()) << i;
    engine.Advance(10 / 64.0);
    for (const auto& c : second) EXPECT_TRUE(c.ready()) << c.name();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(audio().mixer().Voices().size(), 1u);
}

// Where a source is placed and what the recording must then show: whether the right side is fully
// silent and whether the sides differ anywhere.
struct PlaceCase {
    const char* name;
    float pan;
    float send;  // < 0: the mixer's default
    bool rightSilent, sidesDiffer;
};
// The base fixture is a plain test, so the parameter interface is added beside it.
class AudioSourcePlace : public AudioSourceTest, public ::testing::WithParamInterface<PlaceCase> {};

// A take of the real master chain while the source plays a tone that is the same on both sides.
TEST_P(AudioSourcePlace, SoundsWhereItIsPannedWithTheRoomItIsGiven) {
    const PlaceCase& c = GetParam();
    AudioSource& s = NewSource();
    std::vector<float> both;
    // Writes each mono sample to both sides, so a difference in the output comes from the pan or
    // the room and not from the clip.
    for (float x : audio::testing::Sine(300, kSampleRate, 1, kSampleRate, 0.3f)) both.insert(both.end(), {x, x});
    s.clip = AudioClip::FromSamples("tone", std::move(both));
    s.SetPan(c.pan);
    if (c.send >= 0) s.SetRoomSend(c.send);
    engine.Advance(0.1);
    auto& rec = audio().recorder();
    // Recording starts before Play, so the take holds the sound from its beginning.
    ASSERT_TRUE(rec.Start(audio().StampFrame()));
    s.Play();
    engine.Advance(0.5);
    rec.Stop(audio().StampFrame());
    // Lets the engine run past the stop frame before the take is fetched.
    engine.Advance(0.2);
    const auto take = rec.take();
    ASSERT_TRUE(take);
    int64_t rightSounds = 0, differ = 0, leftSounds = 0;
    for (int64_t f = 0; f < take->frames(); ++f) {
        const int16_t l = take->s16[size_t(f) * 2], r = take->s16[size_t(f) * 2 + 1];
        // Each comparison adds 0 or 1, which makes these counts of frames. Silence means exactly 0
        // in 16 bits.
        leftSounds += l != 0;
        rightSounds += r != 0;
        differ += l != r;
    }
    // Guards the two checks below: an empty or silent take would otherwise pass for a silent right
    // side. A sine is near zero in few frames, so more than half must sound.
    EXPECT_GT(leftSounds, take->frames() / 2) << c.name;
    EXPECT_EQ(rightSounds == 0, c.rightSilent) << c.name;
    EXPECT_EQ(differ > 0, c.sidesDiffer) << c.name;
}

// With no room a centred tone is equal on both sides; the default send alone makes them differ.
// The case names become test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Places, AudioSourcePlace,
                         ::testing::Values(PlaceCase{"CentredDryIsMono", 0.0f, 0.0f, false, false},
                                           PlaceCase{"CentredWithTheRoomIsStereo", 0.0f, -1.0f, false, true},
                                           PlaceCase{"HardLeftDryLeavesTheRightSilent", -1.0f, 0.0f, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace grooble

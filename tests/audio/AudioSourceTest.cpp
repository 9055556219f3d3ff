#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "tests/audio/MixerFixture.h"

namespace grooble {
namespace {

using audio::kSampleRate;

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSource& NewSource(GameObject* on = nullptr) {
        GameObject& g = on ? *on : engine.CreateObject({.name = "Source"});
        return g.AddComponent<AudioSource>();
    }
    AudioEngine& audio() { return AudioEngine::Of(engine); }

    Engine engine;
};

// Starts sources from inside one fixed step, as a loop-clock tick does.
class Starter : public Component {
public:
    std::vector<AudioSource*> sources;
    int64_t atStep = -1;

protected:
    void FixedUpdate() override {
        if (engine().time().fixedStepIndex != atStep) return;
        for (AudioSource* s : sources) s->Play();
    }
};

TEST_F(AudioSourceTest, SourcesPlayedInOneStepStartOnItsStampedFrame) {
    GameObject& performer = engine.CreateObject({.name = "Stage"});
    auto& starter = performer.AddComponent<Starter>();
    for (int i = 0; i < 8; ++i) {
        AudioSource& s = NewSource(&performer);  // several sources on one object: channels
        s.clip = audio::testing::ImpulseClip(48000 + 10 * i, 0.05f);
        s.SetLoop(true);
        starter.sources.push_back(&s);
    }
    starter.atStep = 77;
    engine.Advance(1.0);
    const auto voices = audio().mixer().Voices();
    ASSERT_EQ(voices.size(), 8u);
    for (const auto& v : voices) EXPECT_EQ(v.startFrame, audio().clock().FrameOfStep(77));
    for (AudioSource* s : starter.sources) EXPECT_EQ(s->startFrame(), audio().clock().FrameOfStep(77));
}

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
    s.PlayOneShot(audio::testing::ConstantClip(kSampleRate * 3, 0.1f), 0.5f);
    engine.Advance(1.5);
    EXPECT_TRUE(s.isPlaying());  // the one-shot still sounds
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    engine.Advance(0.1);
    EXPECT_TRUE(audio().mixer().Voices().empty());
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayWhileDisabledDoesNothing) {
    AudioSource& s = NewSource();
    s.clip = audio::testing::ConstantClip(kSampleRate, 0.1f);
    s.SetLoop(true);
    s.Play();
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
    engine.Destroy(&s.gameObject());
    engine.Advance(0.1);
    EXPECT_TRUE(audio().mixer().Voices().empty());
}

}  // namespace
}  // namespace grooble

/*
 * Checks the mixer's output sample by sample, with an offline device standing in for sound
 * hardware. Most tests queue commands stamped with a mixer frame, render a stretch, and compare
 * the result with values worked out from the clip; what is stamped for mixer frame f is looked for
 * at output frame f + kLate. Tests on the MixerTest fixture run without room and DC blocker, so
 * that samples can be compared exactly, while MasterTest runs the default chain. The fixture's
 * Render returns only the newly rendered frames, so after an earlier render, indices count from
 * the mixer frame at which that call began.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OfflineDevice.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/audio/MixerFixture.h"

namespace grooble::audio {
namespace {

using testing::ConstantClip;
using testing::DryConfig;
using testing::FirstNonZero;
using testing::ImpulseClip;
using testing::kLate;
using testing::MixerTest;
using testing::PositionClip;

// ---- sample-exact start ----

struct StartCase {
    // The mixer frame on which the impulse is stamped, with no regard to where blocks begin.
    int64_t frame;
    int block;
};
class ImpulseStart : public ::testing::TestWithParam<StartCase> {};

// An impulse has a single non-zero frame, so its place in the output is the exact start frame. The
// checks require it on both sides at full level, with silence before and after.
TEST_P(ImpulseStart, IsHeardFromItsFrameExactly) {
    const auto [frame, block] = GetParam();
    Mixer mixer(DryConfig());
    OfflineDevice device(block);
    device.Start(mixer);
    const ChannelId ch = mixer.CreateChannel();
    ASSERT_TRUE(mixer.Play(ch, ImpulseClip(1000, 0.5f), frame));
    std::vector<float> out;
    device.Render(frame + 3000, &out);
    EXPECT_EQ(FirstNonZero(out), frame + kLate);
    EXPECT_EQ(out[size_t(frame + kLate) * 2], 0.5f);
    EXPECT_EQ(out[size_t(frame + kLate) * 2 + 1], 0.5f);
    // Clip frames 1 to 999 are silent, so anything found here would be a repeated or smeared
    // start.
    EXPECT_EQ(FirstNonZero(out, frame + kLate + 1), -1);
}

// Frames 511, 512 and 513 lie around a block edge. The later cases fall inside a block: 12345 with
// blocks of 333 is frame 24 of its block, as 37 * 333 is 12321.
INSTANTIATE_TEST_SUITE_P(Frames, ImpulseStart,
                         ::testing::Values(StartCase{0, 512}, StartCase{1, 512}, StartCase{511, 512},
                                           StartCase{512, 512}, StartCase{513, 512}, StartCase{2400 + 375 * 7, 1024},
                                           StartCase{12345, 333}, StartCase{99999, 128}));

TEST_F(MixerTest, EightSourcesOfOneTickStartOnTheSameFrame) {
    // This is frame 7275, which is not a multiple of the fixture's 512-frame block.
    const int64_t tick = 2400 + 375 * 13;
    for (int i = 0; i < 8; ++i) {
        const ChannelId ch = mixer.CreateChannel();
        // Different clip lengths, as the performers' loops of a stage would have.
        ASSERT_TRUE(mixer.Play(ch, ImpulseClip(3000 + 100 * i, 0.1f), tick, {.loop = true}));
    }
    // The shortest loop is 3000 frames long, so stopping 2000 frames after the tick sees no second
    // impulse from a wrap.
    const auto out = Render(tick + 2000);
    EXPECT_EQ(FirstNonZero(out), tick + kLate);
    // Eight times 0.1 stays under the limiter's ceiling of about 0.89, so the sum arrives
    // unreduced; the tolerance covers adding 0.1 in floats.
    EXPECT_NEAR(out[size_t(tick + kLate) * 2], 0.8f, 1e-6);  // all eight in that one frame
    EXPECT_EQ(FirstNonZero(out, tick + kLate + 1), -1);
}

// ---- late commands ----

TEST_F(MixerTest, CommandArriving100msLateLandsInPhase) {
    const AudioClip clip = PositionClip(7000);
    const ChannelId ch = mixer.CreateChannel();
    const int64_t due = 1000;
    Render(due + 4800);  // the mixer is already 100 ms past the stamp
    const int64_t arrival = mixer.frame();
    ASSERT_TRUE(mixer.Play(ch, clip, due, {.loop = true}));
    // The command was stamped 1000 and arrives at 5800, so the first frame heard must be clip
    // frame 4800, not the clip's start.
    const auto out = Render(20000);
    const auto s = testing::Stereo(clip);
    // Output frame arrival + i carries mixer frame arrival + i - kLate.
    // After the short fade-in, every frame is the clip frame it would have been on time.
    for (int64_t i = kLate + kRampFrames; i < 20000; ++i) {
        const int64_t pos = (arrival + i - kLate - due) % clip.frames();
        ASSERT_EQ(out[size_t(i) * 2], s[size_t(pos) * 2]) << "frame " << arrival + i;
    }
    // During the fade-in the phase is already right: the value is a fraction of the clip's.
    for (int64_t i = 0; i < kRampFrames; ++i) {
        // Here i counts frames since the arrival: i = 0 is clip frame 4800 at 1 / kRampFrames of
        // its level, and the last frame of the loop is at full level.
        const int64_t pos = (arrival + i - due) % clip.frames();
        ASSERT_NEAR(out[size_t(i + kLate) * 2], s[size_t(pos) * 2] * float(i + 1) / kRampFrames, 1e-5);
    }
}

// The clip was due at frame 100 and would have ended at 2100, long before the command arrives at
// 10000. Play still accepts it, yet nothing may sound and no voice may stay taken.
TEST_F(MixerTest, LateOneTimeClipThatWouldHaveEndedStaysSilentAndFreesItsVoice) {
    const ChannelId ch = mixer.CreateChannel();
    Render(10000);
    const int before = mixer.freeVoices();
    ASSERT_TRUE(mixer.Play(ch, ConstantClip(2000, 0.5f), 100));
    const auto out = Render(4096);
    EXPECT_EQ(FirstNonZero(out), -1);
    EXPECT_EQ(mixer.freeVoices(), before);
}

// ---- restarts ----

TEST_F(MixerTest, RestartOnTheLoopBoundaryIsSeamless) {
    // At 48 kHz one period is 480 frames, so the wave closes on itself and the loop has no step of
    // its own.
    const int64_t len = 4800;  // exactly ten periods of 100 Hz
    std::vector<float> s(size_t(len) * 2);
    for (int64_t i = 0; i < len; ++i)
        s[size_t(i) * 2] = s[size_t(i) * 2 + 1] = 0.5f * float(std::sin(2 * M_PI * 100 * double(i) / 48000));
    const AudioClip clip = AudioClip::FromSamples("sine", s);
    const ChannelId ch = mixer.CreateChannel();
    const int64_t start = 700;
    mixer.Play(ch, clip, start, {.loop = true});
    // Each restart is stamped where the running loop wraps, at 5500, 10300, 15100 and 19900. After
    // the fourth the loop runs on alone, and the render covers that too.
    for (int k = 1; k <= 4; ++k) mixer.Play(ch, clip, start + k * len, {.loop = true});
    const auto out = Render(start + 6 * len + kLate);
    // The old and the new voice would play the same samples at each boundary, so exact equality
    // shows that the handover neither dips nor doubles the level.
    for (int64_t f = start; f < start + 6 * len; ++f)
        ASSERT_EQ(out[size_t(f + kLate) * 2], s[size_t((f - start) % len) * 2]) << f;
}

TEST_F(MixerTest, RestartMidClipStartsFromTheTopAndFadesTheOldVoice) {
    const AudioClip clip = PositionClip(10000);
    const ChannelId ch = mixer.CreateChannel();
    mixer.Play(ch, clip, 0, {.loop = true});
    mixer.Play(ch, clip, 3000, {.loop = true});
    const auto out = Render(8000 + kLate);
    const auto s = testing::Stereo(clip);
    // Once the ramp is over the old voice must be gone completely, since any rest of it would
    // break the equality.
    for (int64_t f = 3000 + kRampFrames; f < 8000; ++f)
        ASSERT_EQ(out[size_t(f + kLate) * 2], s[size_t(f - 3000) * 2]) << f;
    float maxStep = 0;
    // The first comparison reaches back to the last frame before the restart, which is where a
    // hard cut would show as a step of about 0.15.
    for (int64_t f = 3000 + kLate; f < 3000 + kLate + kRampFrames; ++f)
        maxStep = std::max(maxStep, std::abs(out[size_t(f) * 2] - out[size_t(f - 1) * 2]));
    EXPECT_LT(maxStep, 0.01f);  // the old voice at 0.15 fades instead of cutting
}

// ---- volume ramps ----

TEST_F(MixerTest, MuteAndUnmuteStayWithinTheRamp) {
    const ChannelId ch = mixer.CreateChannel();
    mixer.Play(ch, ConstantClip(48000, 0.5f), 0, {.loop = true});
    const int64_t mute = 10000, unmute = 30000;
    mixer.SetVolume(ch, 0.0f, mute);
    mixer.SetVolume(ch, 1.0f, unmute);
    const auto out = Render(50000);
    // A full change from 0.5 to 0 is spread evenly over kRampFrames, so this is the largest step a
    // linear ramp makes.
    const float bound = 0.5f / kRampFrames + 1e-6f;
    // Starting at kLate + 1 leaves out the voice's own onset, which does jump from 0 to 0.5.
    for (int64_t f = kLate + 1; f < 50000; ++f)
        ASSERT_LE(std::abs(out[size_t(f) * 2] - out[size_t(f - 1) * 2]), bound) << f;
    EXPECT_EQ(out[size_t(mute + kLate - 1) * 2], 0.5f);
    EXPECT_LT(out[size_t(mute + kLate) * 2], 0.5f);  // the ramp begins on the stamped frame
    // The ramp takes kRampFrames frames counting the stamped one, so its last frame, at offset
    // kRampFrames - 1, has already reached the target exactly.
    EXPECT_EQ(out[size_t(mute + kLate + kRampFrames - 1) * 2], 0.0f);
    EXPECT_EQ(out[size_t(unmute + kLate - 1) * 2], 0.0f);
    EXPECT_GT(out[size_t(unmute + kLate) * 2], 0.0f);
    EXPECT_EQ(out[size_t(unmute + kLate + kRampFrames - 1) * 2], 0.5f);
}

// A muted voice must go on moving through its clip. At frame 20000 the loop stands at 20000 % 9000
// = 2000; a voice paused by the mute would come back from somewhere near 5000.
TEST_F(MixerTest, MutedVoiceKeepsItsPlaceInTime) {
    const AudioClip clip = PositionClip(9000);
    const ChannelId ch = mixer.CreateChannel();
    mixer.Play(ch, clip, 0, {.loop = true});
    mixer.SetVolume(ch, 0.0f, 5000);
    mixer.SetVolume(ch, 1.0f, 20000);
    const auto out = Render(30000);
    const auto s = testing::Stereo(clip);
    for (int64_t f = 20000 + kRampFrames; f < 30000 - kLate; ++f)
        ASSERT_EQ(out[size_t(f + kLate) * 2], s[size_t(f % 9000) * 2]) << f;
}

// ---- one-shots, stop ----

TEST_F(MixerTest, OneShotsOverlapAndFollowTheChannelVolume) {
    const ChannelId ch = mixer.CreateChannel();
    mixer.Play(ch, ConstantClip(20000, 0.25f), 0, {.volume = 1.0f, .oneShot = true});
    // Being a one-shot, this voice joins the first instead of replacing it, so their levels add up
    // while both sound.
    mixer.Play(ch, ConstantClip(20000, 0.25f), 1000, {.volume = 0.5f, .oneShot = true});
    mixer.SetVolume(ch, 0.5f, 5000);
    const auto out = Render(30000);
    EXPECT_FLOAT_EQ(out[(500 + kLate) * 2], 0.25f);
    // Both voices sound here: 0.25 at volume 1 plus 0.25 at volume 0.5.
    EXPECT_FLOAT_EQ(out[(2000 + kLate) * 2], 0.375f);
    // The channel volume applies to voices already sounding, so 0.375 is halved.
    EXPECT_FLOAT_EQ(out[size_t(5000 + kRampFrames + kLate) * 2], 0.1875f);
    // The first clip ended at 20000 and the second runs to 21000: 0.25 times its own 0.5 times the
    // channel's 0.5.
    EXPECT_FLOAT_EQ(out[(20500 + kLate) * 2], 0.0625f);  // the first has ended, the second still sounds
    EXPECT_EQ(out[(29000 + kLate) * 2], 0.0f);
}

TEST_F(MixerTest, StopFadesOutAndReleasesTheVoices) {
    const ChannelId ch = mixer.CreateChannel();
    const int all = mixer.freeVoices();
    mixer.Play(ch, ConstantClip(1000, 0.25f), 0, {.loop = true});
    // The one-shot flag lets this voice sound beside the first on the same channel, so a single
    // Stop has two voices to end.
    mixer.Play(ch, ConstantClip(1000, 0.25f), 0, {.loop = true, .oneShot = true});
    mixer.Stop(ch, 4000);
    const auto out = Render(8000);
    EXPECT_FLOAT_EQ(out[(3999 + kLate) * 2], 0.5f);
    EXPECT_LT(out[(4000 + kLate) * 2], 0.5f);
    // Each frame of the fade must be strictly lower than the one before, which rules out a held
    // level followed by a cut.
    for (int64_t f = 4001 + kLate; f < 4000 + kLate + kRampFrames; ++f)
        ASSERT_LT(out[size_t(f) * 2], out[size_t(f - 1) * 2]);
    EXPECT_EQ(FirstNonZero(out, 4000 + kLate + kRampFrames), -1);
    // Both voices must be free again after the fade, or repeated stops would use up the pool.
    EXPECT_EQ(mixer.freeVoices(), all);
    EXPECT_TRUE(mixer.Voices().empty());
}

TEST_F(MixerTest, VoicesReportTheirStampedStartFrames) {
    const ChannelId a = mixer.CreateChannel(), b = mixer.CreateChannel();
    mixer.Play(a, ConstantClip(100000, 0.1f), 2775, {.loop = true});
    mixer.Play(b, ConstantClip(100000, 0.1f), 3150);
    // Nothing has been rendered yet, so the list must already contain voices whose start lies
    // ahead, here in the order they were played.
    const auto voices = mixer.Voices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].startFrame, 2775);
    EXPECT_EQ(voices[0].channel, a);
    EXPECT_TRUE(voices[0].loop);
    EXPECT_EQ(voices[1].startFrame, 3150);
}

// A destroyed channel's id, kept by mistake, must not reach the channel that reuses its slot.
TEST_F(MixerTest, StaleChannelIdNamesNothing) {
    const ChannelId stale = mixer.CreateChannel();
    mixer.DestroyChannel(stale);
    mixer.DestroyChannel(stale);  // twice: the slot must be freed once only
    // Two channels are made because a slot released twice could be given to both of them, and one
    // alone would not show it.
    const ChannelId b = mixer.CreateChannel(), c = mixer.CreateChannel();
    EXPECT_NE(b, c);
    EXPECT_NE(ChannelSlot(b), ChannelSlot(c));
    EXPECT_NE(b, stale);
    EXPECT_EQ(ChannelSlot(b), ChannelSlot(stale));  // the slot is reused, the id is not

    ASSERT_TRUE(mixer.Play(b, ConstantClip(100000, 0.25f), 0, {.loop = true}));
    // Play reports the stale id by returning false. The calls after it must simply have no effect
    // on b, although b occupies the same slot.
    EXPECT_FALSE(mixer.Play(stale, ConstantClip(1000, 0.5f), 0));
    mixer.SetVolume(stale, 0, 0);
    mixer.SetPan(stale, -1, 0);
    mixer.Stop(stale, 0);
    mixer.SetFocus(stale, 0);  // would silence b
    mixer.DestroyChannel(stale);
    const auto out = Render(4000);
    // A single reading covers several mistakes: had the mute, pan, stop or focus reached b, one of
    // the two sides would differ from 0.25.
    EXPECT_FLOAT_EQ(out[size_t(3000) * 2], 0.25f);
    EXPECT_FLOAT_EQ(out[size_t(3000) * 2 + 1], 0.25f);
    ASSERT_EQ(mixer.Voices().size(), 1u);
    EXPECT_EQ(mixer.Voices()[0].channel, b);
}

TEST(MixerQueue, AFullCommandQueueLosesNothing) {
    MixerConfig config;
    // The queue has room for 8 commands, while 41 are issued before the first render, so most of
    // them cannot fit at once.
    config.commandCapacity = 8;
    Mixer mixer(DryConfig(config));
    OfflineDevice device(256);
    device.Start(mixer);
    const ChannelId ch = mixer.CreateChannel();
    mixer.Play(ch, ConstantClip(1000, 0.5f), 0, {.loop = true});
    for (int i = 1; i <= 40; ++i) mixer.SetVolume(ch, float(i) / 40.0f * 0.5f, i);  // ends at 0.5
    std::vector<float> out;
    // Several rounds of Update and Render give the waiting commands the chance to get through as
    // the queue empties.
    for (int k = 0; k < 10; ++k) {
        mixer.Update();
        device.Render(512, &out);
    }
    // The last volume command sets 0.5 on a 0.5 clip. Losing that command would leave the level
    // short of 0.25, so the end value shows that it arrived.
    EXPECT_FLOAT_EQ(out.back(), 0.25f);
}

// ---- limiter ----

// The whole master chain: room, DC blocker, limiter.
class MasterTest : public MixerTest {
protected:
    // Passing a default MixerConfig replaces the fixture's dry one and so brings back the room and
    // the DC blocker.
    MasterTest() : MixerTest(MixerConfig{}) {}
};

// A deterministic mono noise clip (a linear congruential generator), `amp` peak.
AudioClip MonoNoise(int64_t frames, float amp, float offset = 0) {
    auto pcm = std::make_shared<ClipPcm>();
    pcm->channels = 1;
    // The fixed seed gives the same noise on each call, which tests that compare two runs depend
    // on.
    uint32_t x = 12345;
    for (int64_t i = 0; i < frames; ++i) {
        // Unsigned overflow wraps modulo 2^32, and the generator relies on that.
        x = x * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly. Divided by 2^24 they lie in [0, 1), which is
        // stretched to [-1, 1) before the level and offset are applied.
        pcm->f32.push_back(offset + amp * (float(x >> 8) / float(1 << 24) * 2 - 1));
    }
    return AudioClip::FromPcm("noise", std::move(pcm));
}

// Side over mid power of output frames [from, to), in dB.
double SideOverMidDb(const std::vector<float>& s, int64_t from, int64_t to) {
    double side = 0, mid = 0;
    for (int64_t f = from; f < to; ++f) {
        const double l = s[size_t(f) * 2], r = s[size_t(f) * 2 + 1];
        // Side is half the difference and mid half the sum of the two channels, hence the division
        // by 4 once squared.
        side += (l - r) * (l - r) / 4;
        mid += (l + r) * (l + r) / 4;
    }
    // The floor keeps the logarithm finite when both sides are identical. The mid power has no
    // floor, so the stretch must contain some sound.
    return 10 * std::log10(std::max(side, 1e-30) / mid);
}

TEST_F(MasterTest, ACentredMonoVoiceComesOutStereoThroughTheRoom) {
    const ChannelId room = mixer.CreateChannel(), dry = mixer.CreateChannel();
    mixer.SetRoomSend(dry, 0, 0);
    mixer.Play(room, MonoNoise(kSampleRate, 0.25f), 0, {.loop = true});
    auto out = Render(2 * kSampleRate);
    // The first half second is left out so that the room has built up before it is measured.
    const double sideOverMid = SideOverMidDb(out, kSampleRate / 2, 2 * kSampleRate);
    // The two limits let the side power be between 1% and about 25% of the mid power.
    EXPECT_GT(sideOverMid, -20.0) << "the room gives the centre some width";
    EXPECT_LT(sideOverMid, -6.0) << "and the voice stays in the centre";
    // Without a send the centred voice is the same on both sides, exactly.
    mixer.Stop(room, mixer.frame());
    // The dry voice starts 1.5 s into the next render. The gap lets the first voice's room tail
    // die away, because any rest of it would make the two sides differ.
    mixer.Play(dry, MonoNoise(kSampleRate, 0.25f), mixer.frame() + 3 * kSampleRate / 2, {.loop = true});
    out = Render(4 * kSampleRate);
    for (int64_t f = 2 * kSampleRate; f < 4 * kSampleRate; ++f)
        ASSERT_EQ(out[size_t(f) * 2], out[size_t(f) * 2 + 1]) << f;
}

TEST_F(MasterTest, SilenceInGivesSilenceOutOnceTheTailHasDied) {
    const ChannelId ch = mixer.CreateChannel();
    // The clip lasts 0.2 s and the first check reads at 0.25 s, so what sounds there is no longer
    // the clip. The 0.1 offset gives the DC blocker something to settle from as well.
    mixer.Play(ch, MonoNoise(9600, 0.5f, 0.1f), 0);
    const auto out = Render(6 * kSampleRate);
    EXPECT_NE(out[size_t(kSampleRate / 4) * 2], 0.0f) << "the room's tail rings past the clip";
    // The last second must be exactly zero, so a tail that keeps shrinking through tiny values
    // without ending does not pass.
    for (int64_t f = 5 * kSampleRate; f < 6 * kSampleRate; ++f) {
        ASSERT_EQ(out[size_t(f) * 2], 0.0f) << f;
        ASSERT_EQ(out[size_t(f) * 2 + 1], 0.0f) << f;
    }
}

// Renders the same commands on two fresh mixers and compares the whole output. The voices are loud
// enough together to work the limiter, and one pan moves on the way, so state in any of these
// stages that differed between runs would show.
TEST(MasterChain, EveryRunGivesTheSameSamples) {
    auto run = [] {
        Mixer mixer;
        OfflineDevice device(333);
        device.Start(mixer);
        const ChannelId a = mixer.CreateChannel(), b = mixer.CreateChannel({.volume = 0.7f, .pan = 0.4f});
        mixer.Play(a, MonoNoise(20000, 0.9f), 0, {.loop = true});
        mixer.Play(b, MonoNoise(7000, 1.0f, 0.2f), 5000, {.loop = true});
        mixer.SetPan(a, -0.8f, 30000);
        std::vector<float> out;
        device.Render(96000, &out);
        return out;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(MasterTest, ContentWithAnOffsetComesOutWithoutDc) {
    const ChannelId ch = mixer.CreateChannel();
    mixer.Play(ch, MonoNoise(kSampleRate, 0.2f, 0.3f), 0, {.loop = true});  // 0.3 of DC
    const auto out = Render(4 * kSampleRate);
    for (int side = 0; side < 2; ++side) {
        double sum = 0;
        // The noise repeats each second, so the average is taken over one full pass of the loop,
        // after three seconds for the blocker to settle.
        for (int64_t f = 3 * kSampleRate; f < 4 * kSampleRate; ++f) sum += out[size_t(f) * 2 + size_t(side)];
        // The input's mean is close to 0.3, so less than 0.002 means that nearly the whole offset
        // is gone.
        EXPECT_LT(std::abs(sum / kSampleRate), 0.002) << "side " << side;
    }
}

TEST_F(MasterTest, StartsStaySampleExactThroughTheWholeChain) {
    const ChannelId ch = mixer.CreateChannel();
    // The second pass runs on the mixer the first has used, which shows that earlier sound does
    // not disturb a later start.
    for (int64_t frame : {int64_t(2400 + 375 * 7), int64_t(12345)}) {
        const int64_t from = mixer.frame();
        mixer.Stop(ch, from);
        Render(3 * kSampleRate);  // the room and the DC blocker fall silent
        const int64_t at = mixer.frame() + frame;
        mixer.Play(ch, ImpulseClip(1000, 0.5f), at);
        // The buffer's index 0 is this mixer frame, so it is subtracted below; the impulse is then
        // expected at index frame + kLate.
        const int64_t rendered = mixer.frame();
        const auto out = Render(frame + 4000);
        EXPECT_EQ(FirstNonZero(out), at + kLate - rendered);
        // Equality means that neither the room nor the DC blocker may alter the first sample of a
        // sound that follows silence.
        EXPECT_EQ(out[size_t(at + kLate - rendered) * 2], 0.5f);
        EXPECT_EQ(out[size_t(at + kLate - rendered) * 2 + 1], 0.5f);
    }
}

TEST_F(MasterTest, SixteenLoudClipsNeverPassZeroDbfs) {
    for (int i = 0; i < 16; ++i) {
        const ChannelId ch = mixer.CreateChannel();
        // Sixteen different frequencies from 55 to 880 Hz give a sum with changing peaks, which
        // asks more of the limiter than a steady level.
        const auto sine = testing::Sine(55.0 * (i + 1), kSampleRate, 2, kSampleRate, 1.0f);  // full scale
        mixer.Play(ch, AudioClip::FromSamples("loud", sine), 0, {.loop = true});
    }
    const auto out = Render(3 * kSampleRate);
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::abs(x));
    EXPECT_LE(peak, 1.0f);
    // This is about 0.891 and stricter than the line above.
    EXPECT_LE(peak, std::pow(10.0f, -1.0f / 20));  // -1 dBFS; the true peak is checked with the limiter
    EXPECT_GT(peak, 0.75f);                        // limited, not silenced
}

TEST_F(MixerTest, LimiterRecoversAfterALoudPassage) {
    const ChannelId loud = mixer.CreateChannel(), quiet = mixer.CreateChannel();
    mixer.Play(loud, ConstantClip(4800, 1.0f), 0);
    // As a one-shot it adds to the first voice instead of replacing it. With the quiet voice the
    // sum is 2.25 for the first 4800 frames, far above the ceiling.
    mixer.Play(loud, ConstantClip(4800, 1.0f), 0, {.oneShot = true});
    mixer.Play(quiet, ConstantClip(96000, 0.25f), 0);
    const auto out = Render(96000);
    EXPECT_LE(out[(100 + kLate) * 2], std::pow(10.0f, -1.0f / 20));
    // The loud part ended some 85000 frames earlier, so the gain must be back at 1 and the quiet
    // voice at its own level.
    EXPECT_NEAR(out[90000 * 2], 0.25f, 0.001f);
}

// ---- streamed clips ----

TEST_F(MixerTest, StreamedClipSoundsLikeTheDecodedOneAndJoinsLateInPhase) {
    const auto bytes = testing::MakeWav(testing::Sine(220, 44100, 2, 44100), 44100, 2, testing::WavKind::Float32);
    const AudioClip whole = AudioClip::FromBytes(bytes, "t").clip();
    const AudioClip streamed = AudioClip::FromBytes(bytes, "t", {.streamLongerThan = 0.1}).clip();
    // Without this the test could compare two fully decoded clips and say nothing about streaming.
    ASSERT_TRUE(streamed.streamed());
    const ChannelId ch = mixer.CreateChannel();
    Render(3000);
    mixer.Play(ch, streamed, 1000, {.loop = true});  // 2000 frames late
    const auto out = Render(100000);
    const auto s = testing::Stereo(whole);
    for (int64_t i = kLate + kRampFrames; i < 100000; ++i) {
        // The render begins at mixer frame 3000 for a start stamped 1000, so at i = kLate the
        // stream must already be at clip frame 2000.
        const int64_t pos = (3000 + i - kLate - 1000) % whole.frames();
        ASSERT_NEAR(out[size_t(i) * 2], s[size_t(pos) * 2], 1e-4) << i;
    }
}

// ---- starting into a clip (a resumed track) ----

struct OffsetCase {
    const char* name;
    bool streamed;
    int64_t offset;  // frames into the clip
    int64_t late;    // frames the command arrives after its stamp
    bool loop;
};
class MixerOffset : public MixerTest, public ::testing::WithParamInterface<OffsetCase> {};

// Compares the output with the fully decoded clip in each case, so a streamed clip has to reach
// the right position by seeking. Offset and lateness simply add: 12000 into the clip and 2000
// frames late must sound from clip frame 14000.
TEST_P(MixerOffset, StartsThatFarIntoTheClipAndLatenessAddsToIt) {
    const OffsetCase& c = GetParam();
    const auto bytes = testing::MakeWav(testing::Sine(220, 48000, 2, 48000), 48000, 2, testing::WavKind::Float32);
    const AudioClip whole = AudioClip::FromBytes(bytes, "t").clip();
    const AudioClip clip = c.streamed ? AudioClip::FromBytes(bytes, "t", {.streamLongerThan = 0.1}).clip() : whole;
    ASSERT_EQ(clip.streamed(), c.streamed);
    const ChannelId ch = mixer.CreateChannel();
    const int64_t stamp = 1000;
    // Rendering past the stamp before calling Play is what makes the command late by the wanted
    // number of frames.
    Render(stamp + c.late);
    ASSERT_TRUE(mixer.Play(ch, clip, stamp, {.loop = c.loop, .offset = c.offset}));
    // A stamp of 1000 with an offset of 12000 gives -11000, so the reported start may well be
    // negative.
    EXPECT_EQ(mixer.Voices().back().startFrame, stamp - c.offset) << "where the clip's start would have been";
    const int64_t frames = 30000;
    const auto out = Render(frames);
    const auto s = testing::Stereo(whole);
    for (int64_t i = kLate + kRampFrames; i < frames; ++i) {
        int64_t pos = c.offset + c.late + i - kLate;
        if (c.loop) pos %= whole.frames();
        // Beyond the end of a clip that does not loop silence is expected, so the comparison also
        // covers the end of the voice.
        const float want = pos < whole.frames() ? s[size_t(pos) * 2] : 0.0f;
        ASSERT_NEAR(out[size_t(i) * 2], want, 1e-4) << "frame " << i;
    }
    // A start into the clip fades in, so the cut does not click.
    EXPECT_EQ(FirstNonZero(out), kLate);
    EXPECT_LT(std::abs(out[kLate * 2]), 0.01f);
}
// The clip has 48000 frames and each case renders 30000. An offset of 40000 leaves 8000 frames and
// then silence; with the loop and 500 frames of lateness, the wrap comes 7500 frames after the
// start.
INSTANTIATE_TEST_SUITE_P(Cases, MixerOffset,
                         ::testing::Values(OffsetCase{"DecodedOnTime", false, 12000, 0, false},
                                           OffsetCase{"StreamedOnTime", true, 12000, 0, false},
                                           OffsetCase{"StreamedLate", true, 12000, 2000, false},
                                           OffsetCase{"EndsAtTheClipEnd", false, 40000, 0, false},
                                           OffsetCase{"LoopWrapsRound", true, 40000, 500, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerTest, AnOffsetPastTheEndOfAOneTimeClipPlaysNothing) {
    const ChannelId ch = mixer.CreateChannel();
    const int before = mixer.freeVoices();
    // The last frame of the clip is 1999, so an offset of 2000 is the smallest one with nothing
    // left to play. Play still returns true.
    ASSERT_TRUE(mixer.Play(ch, ConstantClip(2000, 0.5f), 0, {.offset = 2000}));
    EXPECT_EQ(FirstNonZero(Render(4096)), -1);
    EXPECT_EQ(mixer.freeVoices(), before);
    // The clip's start works out at frame -2000 here, which must not be mistaken for a command
    // that arrived late.
    EXPECT_EQ(mixer.lateStarts(), 0) << "a start into the clip is not a late start";
}

}  // namespace
}  // namespace grooble::audio

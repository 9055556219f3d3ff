// Takes of the mixer's output: where they begin and end, that they hold exactly what was
// played, that taking one leaves the output untouched, what a full ring loses, and the focus
// that sounds one channel while the others keep their place.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/MixRecorder.h"
#include "engine/audio/SpscQueue.h"
#include "engine/audio/WavWriter.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/audio/MixerFixture.h"

namespace grooble::audio {
namespace {

using testing::ConstantClip;
using testing::PositionClip;

// A loop whose every frame differs, so an off-by-one frame shows.
void PlayBed(Mixer& mixer) {
    const ChannelId ch = mixer.CreateChannel();
    ASSERT_TRUE(mixer.Play(ch, PositionClip(7001), 0, {.loop = true}));
}

struct Take {
    std::vector<float> output;  // everything the device played, from frame 0
    std::shared_ptr<const ClipPcm> pcm;
    int64_t began = -1;
    bool capped = false;
    int64_t lost = 0;
};

// Renders `total` frames in `block`-frame device blocks, polling after each block as a frame
// would, with a take from `start` that is stopped at `stop` (-1: never).
Take Record(int block, int64_t start, int64_t stop, int64_t total, int64_t maxFrames = MixRecorder::kDefaultMaxFrames,
            MixerConfig config = {}) {
    Mixer mixer(config);
    OfflineDevice device(block);
    device.Start(mixer);
    PlayBed(mixer);
    MixRecorder rec(mixer);
    rec.maxFrames = maxFrames;
    EXPECT_TRUE(rec.Start(start));
    Take t;
    while (mixer.frame() < total) {
        if (stop >= 0 && rec.state() == MixRecorder::State::Recording && mixer.frame() + block > stop - 2400)
            rec.Stop(stop);
        std::vector<float> out;
        device.Render(block, &out);
        t.output.insert(t.output.end(), out.begin(), out.end());
        mixer.Update();
        rec.Poll();
    }
    EXPECT_EQ(rec.state(), MixRecorder::State::Done);
    t.pcm = rec.take();
    t.began = rec.beganFrame();
    t.capped = rec.reachedCap();
    t.lost = rec.lostFrames();
    return t;
}

// The take is the output from mixer frame `from` on (output frame from + kLate, the limiter's
// delay), frame for frame, as a 16-bit WAV of the output holds it.
void ExpectSameAsOutput(const Take& t, int64_t from, int64_t frames) {
    ASSERT_TRUE(t.pcm);
    ASSERT_EQ(t.pcm->frames(), frames);
    for (int64_t i = 0; i < frames * 2; ++i)
        ASSERT_EQ(t.pcm->s16[size_t(i)], ToPcm16(t.output[size_t((from + testing::kLate) * 2 + i)])) << "sample " << i;
}

struct SpanCase {
    int block;
    int64_t start, stop;
};
class TakeSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TakeSpan, BeginsOnItsFrameAndHoldsExactlyWhatWasPlayed) {
    const auto [block, start, stop] = GetParam();
    const Take t = Record(block, start, stop, stop + 4 * block + testing::kLate);
    EXPECT_EQ(t.began, start);
    EXPECT_FALSE(t.capped);
    EXPECT_EQ(t.lost, 0);
    ExpectSameAsOutput(t, start, stop - start);
}

INSTANTIATE_TEST_SUITE_P(Blocks, TakeSpan,
                         ::testing::Values(SpanCase{512, 2400 + 375 * 7, 48000},  // a tick's frame, inside a block
                                           SpanCase{512, 3072, 3072 + 512 * 40},  // on block edges
                                           SpanCase{1024, 2400 + 375 * 128, 96000 + 1},  // an odd length
                                           SpanCase{128, 1, 2},                          // one frame
                                           SpanCase{333, 50000, 50000 + 375 * 500}));

TEST(TakeCapture, ATakeStartedOnALoopTickBeginsOnTheLoopsFirstSample) {
    // The whole master chain, a loop starting on a tick from silence, and a take from that tick.
    Mixer mixer;
    OfflineDevice device(512);
    device.Start(mixer);
    const int64_t tick = 2400 + 375 * 64;
    const AudioClip loop = PositionClip(7001);
    ASSERT_TRUE(mixer.Play(mixer.CreateChannel(), loop, tick, {.loop = true}));
    MixRecorder rec(mixer);
    ASSERT_TRUE(rec.Start(tick));
    rec.Stop(tick + 9000);
    device.Render(tick + 12000);
    rec.Poll();
    ASSERT_EQ(rec.state(), MixRecorder::State::Done);
    EXPECT_EQ(rec.beganFrame(), tick);
    const auto s = testing::Stereo(loop);
    EXPECT_EQ(rec.take()->s16[0], ToPcm16(s[0]));
    EXPECT_EQ(rec.take()->s16[1], ToPcm16(s[1]));
    EXPECT_EQ(rec.frames(), 9000);
}

TEST(TakeCapture, LeavesTheOutputUntouched) {
    auto render = [](bool take) {
        Mixer mixer;
        OfflineDevice device(512);
        device.Start(mixer);
        PlayBed(mixer);
        MixRecorder rec(mixer);
        if (take) rec.Start(10000);
        if (take) rec.Stop(30000);
        std::vector<float> out;
        device.Render(40000, &out);
        return out;
    };
    EXPECT_EQ(render(true), render(false));
}

TEST(TakeCapture, StopsItselfAtTheCap) {
    const int64_t cap = 5 * 60 * kSampleRate;  // five minutes
    const Take t = Record(1024, 4000, -1, 4000 + cap + 48000, cap);
    EXPECT_TRUE(t.capped);
    ExpectSameAsOutput(t, 4000, cap);
}

TEST(TakeCapture, TheDefaultCapIsFiveMinutes) {
    Mixer mixer;
    EXPECT_EQ(MixRecorder(mixer).maxFrames, int64_t(5 * 60 * 48000));
}

TEST(TakeCapture, AFullRingLosesTheTailAndSaysHowMuch) {
    // The main thread polls only once the take has ended: a 1 s ring keeps the first second.
    MixerConfig config;
    config.captureFrames = kSampleRate;
    Mixer mixer(config);
    OfflineDevice device(512);
    device.Start(mixer);
    PlayBed(mixer);
    MixRecorder rec(mixer);
    ASSERT_TRUE(rec.Start(1000));
    rec.Stop(1000 + 3 * kSampleRate);
    std::vector<float> out;
    device.Render(4 * kSampleRate, &out);
    rec.Poll();
    ASSERT_EQ(rec.state(), MixRecorder::State::Done);
    const int64_t kept = rec.frames();
    EXPECT_GE(kept, kSampleRate);  // the ring rounds up to a power of two
    EXPECT_EQ(rec.lostFrames(), 3 * kSampleRate - kept);
    for (int64_t i = 0; i < kept * 2; ++i)
        ASSERT_EQ(rec.take()->s16[size_t(i)], ToPcm16(out[size_t((1000 + testing::kLate) * 2 + i)]));
}

TEST(TakeCapture, OneTakeAtATimeAndANewOneAfterClear) {
    Mixer mixer;
    OfflineDevice device(512);
    device.Start(mixer);
    PlayBed(mixer);
    MixRecorder rec(mixer);
    ASSERT_TRUE(rec.Start(600));
    EXPECT_FALSE(rec.Start(700));
    rec.Stop(1600);
    device.Render(4096);
    rec.Poll();
    ASSERT_EQ(rec.frames(), 1000);
    EXPECT_FALSE(rec.Start(5000));  // the take is still held
    rec.Clear();
    EXPECT_EQ(rec.state(), MixRecorder::State::Idle);
    ASSERT_TRUE(rec.Start(5000));
    rec.Stop(5500);
    std::vector<float> out;
    device.Render(4096, &out);
    rec.Poll();
    EXPECT_EQ(rec.beganFrame(), 5000);
    EXPECT_EQ(rec.frames(), 500);  // nothing of the first take is left in the ring
    EXPECT_EQ(rec.take()->s16[0], ToPcm16(out[size_t(5000 + testing::kLate - 4096) * 2]));
}

TEST(BulkQueue, KeepsOrderAcrossTheWrap) {
    SpscQueue<int> q(8);
    int next = 0, expect = 0;
    for (int round = 0; round < 10; ++round) {
        int in[5];
        for (int& v : in) v = next++;
        ASSERT_EQ(q.PushMany(in, 5), 5u);
        int out[5];
        ASSERT_EQ(q.PopMany(out, 5), 5u);
        for (int v : out) EXPECT_EQ(v, expect++);
    }
    int many[12] = {};
    EXPECT_EQ(q.PushMany(many, 12), 8u);  // what fits
    int out[12];
    EXPECT_EQ(q.PopMany(out, 12), 8u);
    EXPECT_EQ(q.PopMany(out, 12), 0u);
}

class Focus : public testing::MixerTest {};

TEST_F(Focus, SoundsOnlyItsChannelAndTheOthersComeBackInPhase) {
    // The same bed in a second mixer that is never focused: the reference for "in phase".
    Mixer reference(testing::DryConfig());
    OfflineDevice refDevice(512);
    refDevice.Start(reference);
    PlayBed(reference);
    PlayBed(mixer);
    const ChannelId solo = mixer.CreateChannel();
    ASSERT_TRUE(mixer.Play(solo, ConstantClip(30000, 0.25f), 10000));
    mixer.SetFocus(solo, 10000);
    mixer.SetFocus(kNoChannel, 40000);
    const auto out = Render(60000);
    std::vector<float> ref;
    refDevice.Render(60000, &ref);
    // Output frames, each carrying the mixer frame kLate before it.
    constexpr int64_t d = testing::kLate;
    for (int64_t f = 0; f < 10000 + d; ++f) ASSERT_EQ(out[size_t(f) * 2], ref[size_t(f) * 2]) << f;
    for (int64_t f = 10000 + kRampFrames + d; f < 40000 + d; ++f) {
        ASSERT_FLOAT_EQ(out[size_t(f) * 2], 0.25f) << f;
        ASSERT_FLOAT_EQ(out[size_t(f) * 2 + 1], 0.25f) << f;
    }
    for (int64_t f = 40000 + kRampFrames + d; f < 60000; ++f)
        ASSERT_EQ(out[size_t(f) * 2 + 1], ref[size_t(f) * 2 + 1]) << f;
}

TEST_F(Focus, RampsInsteadOfCutting) {
    PlayBed(mixer);
    const ChannelId solo = mixer.CreateChannel();
    mixer.SetFocus(solo, 5000);
    const auto out = Render(8000);
    // The bed falls to silence over the ramp, never in one step larger than a ramp's share.
    float largest = 0;
    constexpr int64_t d = testing::kLate;
    for (int64_t f = 5000 + d; f < 5000 + d + kRampFrames + 1; ++f)
        largest = std::max(largest, std::abs(out[size_t(f) * 2] - out[size_t(f - 1) * 2]));
    EXPECT_LT(largest, 0.01f);
    EXPECT_EQ(out[size_t(5000 + d + kRampFrames) * 2], 0.0f);
}

}  // namespace
}  // namespace grooble::audio

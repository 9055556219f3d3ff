// Clips that keep their encoded bytes and decode on first use: the length is the
// header's, a cut file plays silence with one error, a voice of a clip not yet
// decoded is silent, and a voice keeps its PCM after the clip releases it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Resampler.h"
#include "engine/core/Log.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/audio/MixerFixture.h"

namespace grooble::audio {
namespace {

using testing::MakeOgg;
using testing::MakeWav;
using testing::MixerTest;
using testing::Sine;
using testing::Stereo;

struct LazyCase {
    const char* name;
    bool ogg;
    int rate;
    int channels;
    bool int16;
};

class LazyDecode : public ::testing::TestWithParam<LazyCase> {};

TEST_P(LazyDecode, KeepsTheHeaderLengthAndMatchesTheWholeDecode) {
    const LazyCase c = GetParam();
    const int64_t sourceFrames = c.rate * 3 / 2 + 17;  // not a whole number of codec blocks
    const auto signal = Sine(500, c.rate, c.channels, sourceFrames);
    const auto bytes =
        c.ogg ? MakeOgg(signal, c.rate, c.channels) : MakeWav(signal, c.rate, c.channels, testing::WavKind::Pcm16);
    const ClipLoad eager = AudioClip::FromBytes(bytes, "eager");
    const ClipLoad lazy = AudioClip::FromBytes(bytes, "lazy", {.lazy = true, .int16 = c.int16});
    ASSERT_TRUE(eager.ok() && lazy.ok()) << eager.error << lazy.error;

    const AudioClip clip = lazy.clip();
    const int64_t probed =
        Resampler::OutputFrames(c.ogg ? clip.data()->encoded.sourceFrames : sourceFrames, c.rate, kSampleRate);
    EXPECT_EQ(clip.frames(), probed);
    EXPECT_FALSE(clip.ready());
    EXPECT_FALSE(clip.data()->encoded.bytes.empty());

    ASSERT_TRUE(clip.Prepare());
    EXPECT_EQ(clip.frames(), probed);  // decoding never moves a loop length
    EXPECT_EQ(clip.data()->pcm->frames(), clip.frames());
    EXPECT_EQ(clip.data()->pcm->channels, c.channels);
    EXPECT_EQ(eager.clip().frames(), clip.frames());

    const auto ref = Stereo(eager.clip());
    const auto got = Stereo(clip);
    ASSERT_EQ(got.size(), ref.size());
    const float tolerance = c.int16 ? 1.0f / 32767.0f : 1e-6f;
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_NEAR(got[i], ref[i], tolerance) << i;

    // Released and decoded again: the same sound, the same length.
    clip.ReleasePcm();
    EXPECT_FALSE(clip.ready());
    ASSERT_TRUE(clip.Prepare());
    EXPECT_EQ(Stereo(clip), got);
}

INSTANTIATE_TEST_SUITE_P(Sources, LazyDecode,
                         ::testing::Values(LazyCase{"ogg_mono_48k_int16", true, 48000, 1, true},
                                           LazyCase{"ogg_stereo_44k1_int16", true, 44100, 2, true},
                                           LazyCase{"ogg_stereo_48k_float", true, 48000, 2, false},
                                           LazyCase{"wav_mono_22k05_float", false, 22050, 1, false},
                                           LazyCase{"wav_stereo_48k_int16", false, 48000, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LazyLoad, BadHeaderStillFailsAtLoadNamingThePath) {
    const std::string path = testing::TempPath("lazy_not_audio.ogg");
    testing::WriteFile(path, {'O', 'g', 'g', 'S', 0, 1, 2, 3});
    const ClipLoad load = AudioClip::Load(path, {.lazy = true});
    EXPECT_FALSE(load.ok());
    EXPECT_NE(load.error.find(path), std::string::npos) << load.error;
    const ClipLoad missing = AudioClip::Load("/nonexistent/clips/x.ogg", {.lazy = true});
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("/nonexistent/clips/x.ogg"), std::string::npos);
}

// An Ogg file with its middle cut out: headers and last page (the length) are fine, the data is not.
std::vector<uint8_t> CutOgg() {
    auto b = MakeOgg(Sine(440, 48000, 2, 48000 * 4), 48000, 2);
    b.erase(b.begin() + long(b.size() / 4), b.begin() + long(b.size() * 3 / 4));
    return b;
}

TEST_F(MixerTest, CutFileFoundOnDecodeLogsOnceAndPlaysSilence) {
    const ClipLoad load = AudioClip::FromBytes(CutOgg(), "clips/cut.ogg", {.lazy = true, .int16 = true});
    ASSERT_TRUE(load.ok()) << load.error;
    const AudioClip clip = load.clip();
    const int64_t frames = clip.frames();
    LogCapture log;
    EXPECT_FALSE(clip.Prepare());
    EXPECT_FALSE(clip.Prepare());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("clips/cut.ogg"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(clip.frames(), frames);

    ASSERT_TRUE(mixer.Play(mixer.CreateChannel(), clip, 0, {.loop = true}));
    const auto out = Render(frames + 5000);  // past a loop boundary
    EXPECT_EQ(testing::FirstNonZero(out), -1);
    EXPECT_EQ(mixer.Voices().size(), 1u);  // still looping, in time
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(MixerTest, VoiceOfAClipNotYetDecodedIsSilentAndKeepsItsPlace) {
    const auto bytes = MakeWav(std::vector<float>(4800 * 2, 0.25f), 48000, 2, testing::WavKind::Float32);
    const AudioClip clip = AudioClip::FromBytes(bytes, "later.wav", {.lazy = true}).clip();
    ASSERT_TRUE(clip);
    LogCapture log;
    const ChannelId a = mixer.CreateChannel();
    ASSERT_TRUE(mixer.Play(a, clip, 0, {.loop = true}));
    auto out = Render(4800 * 2 + 100);
    EXPECT_EQ(testing::FirstNonZero(out), -1);
    EXPECT_TRUE(log.Lines().empty());

    // Once decoded, the next start sounds from its own frame.
    ASSERT_TRUE(clip.Prepare());
    const int64_t at = mixer.frame() + 1000;
    ASSERT_TRUE(mixer.Play(a, clip, at, {.loop = true}));
    out = Render(3000);
    EXPECT_EQ(testing::FirstNonZero(out), at - (4800 * 2 + 100) + testing::kLate);
}

TEST_F(MixerTest, VoiceKeepsItsPcmAfterTheClipReleasesIt) {
    const auto bytes = MakeWav(std::vector<float>(4800 * 2, 0.25f), 48000, 2, testing::WavKind::Float32);
    const AudioClip clip = AudioClip::FromBytes(bytes, "held.wav", {.lazy = true}).clip();
    ASSERT_TRUE(clip.Prepare());
    const std::weak_ptr<const ClipPcm> pcm = clip.data()->pcm;
    ASSERT_TRUE(mixer.Play(mixer.CreateChannel(), clip, 0));
    clip.ReleasePcm();
    EXPECT_FALSE(clip.ready());
    EXPECT_FALSE(pcm.expired());
    const auto out = Render(2000);
    EXPECT_FLOAT_EQ(out[1000 * 2], 0.25f);  // read from the voice's own reference
    Render(4800);                           // the one-time clip ends; Update frees it
    EXPECT_TRUE(pcm.expired());
}

}  // namespace
}  // namespace grooble::audio

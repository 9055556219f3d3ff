/*
 * Synthesised sines are encoded to WAV or Ogg Vorbis bytes, loaded back as clips and compared with
 * the formula of the sine, so a wrong level, rate or delay shows as a number. Damaged variants of
 * good files go through a temporary path instead, where the error text is what counts. Streamed
 * clips are compared with a whole decode of the same bytes. The resampler is also driven directly,
 * by turns of Pull and Push until Finish lets it drain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OfflineDevice.h"
#include "engine/audio/Resampler.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/audio/MixerFixture.h"

namespace grooble::audio {
namespace {

using testing::MakeOgg;
using testing::MakeWav;
using testing::Sine;
using testing::WavKind;

// RMS difference between a decoded 48 kHz stereo clip and the ideal sine,
// away from the edges where the filter meets the silence outside the clip.
double SineError(const AudioClip& clip, double hz, float amp, int sourceChannels) {
    // The time axis is the clip's own 48 kHz frames, so a delay counts as error too: one frame
    // late at 1 kHz and amplitude 0.5 is 0.13 rad, an RMS of about 0.046, well over the limits the
    // tests set.
    const auto s = testing::Stereo(clip);
    double err = 0;
    int64_t n = 0;
    // Needs a clip of more than 4000 frames. With fewer, n stays 0, the result is NaN, and the
    // callers' EXPECT_LT fails rather than passes.
    for (int64_t i = 2000; i < clip.frames() - 2000; ++i)
        for (int c = 0; c < 2; ++c) {
            // The right side of a stereo signal runs half a radian ahead of the left, so swapped
            // or merged sides show up. A mono source is on both sides, so both are held against
            // phase 0.
            const int srcChannel = sourceChannels == 2 ? c : 0;
            const double ideal = amp * std::sin(2 * M_PI * hz * double(i) / kSampleRate + srcChannel * 0.5);
            err += (s[size_t(i) * 2 + c] - ideal) * (s[size_t(i) * 2 + c] - ideal);
            ++n;
        }
    return std::sqrt(err / double(n));
}

struct WavCase {
    const char* name;
    int rate;
    int channels;
    WavKind kind;
    // Tight where the source is already at 48 kHz and only sample rounding is left (a 16-bit step
    // is about 3e-5), wider where the resampler's filter adds its own error.
    double maxError;  // RMS, linear
};

class WavDecode : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavDecode, ResamplesToTheMixerRateWithoutDistortion) {
    const WavCase c = GetParam();
    const int64_t frames = c.rate / 2;  // 0.5 s
    const auto bytes = MakeWav(Sine(1000, c.rate, c.channels, frames), c.rate, c.channels, c.kind);
    const ClipLoad load = AudioClip::FromBytes(bytes, c.name);
    ASSERT_TRUE(load.ok()) << load.error;
    const AudioClip clip = load.clip();
    EXPECT_EQ(clip.frames(), Resampler::OutputFrames(frames, c.rate, kSampleRate));
    EXPECT_NEAR(clip.length(), 0.5, 1.0 / kSampleRate);
    EXPECT_FALSE(clip.streamed());
    EXPECT_LT(SineError(clip, 1000, 0.5f, c.channels), c.maxError);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavDecode,
                         ::testing::Values(WavCase{"pcm16_mono_48k", 48000, 1, WavKind::Pcm16, 1e-4},
                                           WavCase{"pcm16_stereo_44k1", 44100, 2, WavKind::Pcm16, 1e-3},
                                           WavCase{"pcm24_stereo_96k", 96000, 2, WavKind::Pcm24, 1e-3},
                                           WavCase{"float_stereo_48k", 48000, 2, WavKind::Float32, 1e-6},
                                           WavCase{"float_mono_22k05", 22050, 1, WavKind::Float32, 1e-3},
                                           WavCase{"float_stereo_32k", 32000, 2, WavKind::Float32, 1e-3},
                                           WavCase{"pcm16_mono_16k", 16000, 1, WavKind::Pcm16, 1e-3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OggDecode, DecodesVorbisAtAnyRate) {
    for (int rate : {48000, 44100}) {
        const int64_t frames = rate;  // 1 s
        const ClipLoad load = AudioClip::FromBytes(MakeOgg(Sine(440, rate, 2, frames), rate, 2), "tone.ogg");
        ASSERT_TRUE(load.ok()) << load.error;
        // Vorbis codes whole blocks, so the last one has to be cut to the stream's stated length
        // for this count to be exact.
        EXPECT_EQ(load.clip().frames(), Resampler::OutputFrames(frames, rate, kSampleRate)) << rate;
        EXPECT_LT(SineError(load.clip(), 440, 0.5f, 2), 0.02) << rate;  // lossy codec
    }
}

// Mono clips stay mono in memory, in either sample format; the mixer puts them on both sides.
TEST(OggDecode, MonoIsHeardOnBothSides) {
    for (const bool int16 : {false, true}) {
        const ClipLoad load =
            AudioClip::FromBytes(MakeOgg(Sine(440, 48000, 1, 24000), 48000, 1), "mono.ogg", {.int16 = int16});
        ASSERT_TRUE(load.ok()) << load.error;
        // Checked on the stored PCM, since the equal sides below would also come from a clip
        // widened to stereo on load.
        EXPECT_EQ(load.clip().data()->pcm->channels, 1);
        Mixer mixer(testing::DryConfig());  // the voice alone, without the room's stereo
        OfflineDevice device;
        device.Start(mixer);
        ASSERT_TRUE(mixer.Play(mixer.CreateChannel(0.5f), load.clip(), 0));
        std::vector<float> out;
        device.Render(24000, &out);
        double energy = 0;
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i], out[i + 1]) << i;
            energy += out[i] * out[i];
        }
        // 0.5 amplitude sine at half volume: RMS about 0.177.
        EXPECT_NEAR(std::sqrt(energy / 24000), 0.177, 0.01) << int16;
    }
}

struct BadFileCase {
    const char* name;
    // A function rather than the bytes, so that encoding happens when the case runs, not when the
    // table is registered. The table's lambdas capture nothing, which lets them convert to this
    // pointer.
    std::vector<uint8_t> (*bytes)();
    const char* cause;
};

std::vector<uint8_t> GoodWav() { return MakeWav(Sine(440, 48000, 2, 4800), 48000, 2, WavKind::Pcm16); }
std::vector<uint8_t> GoodOgg() { return MakeOgg(Sine(440, 48000, 2, 48000), 48000, 2); }

class BadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, GivesAnErrorNamingThePath) {
    const BadFileCase c = GetParam();
    const std::string path = testing::TempPath(c.name);
    testing::WriteFile(path, c.bytes());
    const ClipLoad load = AudioClip::Load(path);
    EXPECT_FALSE(load.ok());
    EXPECT_NE(load.error.find(path), std::string::npos) << load.error;
    EXPECT_NE(load.error.find(c.cause), std::string::npos) << load.error;
}

INSTANTIATE_TEST_SUITE_P(Files, BadFile,
                         ::testing::Values(BadFileCase{"empty.wav", [] { return std::vector<uint8_t>{}; }, "empty"},
                                           BadFileCase{"text.ogg",
                                                       [] {
                                                           const std::string t = "hello, not audio at all";
                                                           return std::vector<uint8_t>(t.begin(), t.end());
                                                       },
                                                       "not a WAV or Ogg Vorbis"},
                                           BadFileCase{"cut_data.wav",
                                                       [] {
                                                           auto b = GoodWav();
                                                           // The header stays whole and still announces 19200
                                                           // bytes of samples, but only about half of them are
                                                           // there.
                                                           b.resize(b.size() / 2);
                                                           return b;
                                                       },
                                                       "truncated"},
                                           BadFileCase{"cut_header.wav",
                                                       [] {
                                                           auto b = GoodWav();
                                                           // Byte 30 lies inside the fmt chunk, whose fields
                                                           // start at byte 20, after the 12-byte RIFF header
                                                           // and the 8-byte chunk header.
                                                           b.resize(30);
                                                           return b;
                                                       },
                                                       "truncated"},
                                           BadFileCase{"adpcm.wav",
                                                       [] {
                                                           auto b = GoodWav();
                                                           // Low byte of the little-endian format tag: 1 for
                                                           // PCM becomes 2 for ADPCM.
                                                           b[20] = 2;
                                                           return b;
                                                       },
                                                       "unsupported WAV encoding"},
                                           BadFileCase{"six_channels.wav",
                                                       [] {
                                                           auto b = GoodWav();
                                                           // Low byte of the channel count at offset 22. The
                                                           // high byte is 0 already, so the field reads 6, as
                                                           // the expected text says.
                                                           b[22] = 6;
                                                           return b;
                                                       },
                                                       "channel count 6"},
                                           BadFileCase{"cut_ogg_header.ogg",
                                                       [] {
                                                           auto b = GoodOgg();
                                                           b.resize(200);
                                                           return b;
                                                       },
                                                       "Ogg Vorbis"},
                                           BadFileCase{"cut_ogg_half.ogg",
                                                       [] {
                                                           auto b = GoodOgg();
                                                           // The end of the stream is gone while its start
                                                           // stays readable, so the error has to say truncated.
                                                           b.resize(b.size() / 2);
                                                           return b;
                                                       },
                                                       "truncated"},
                                           BadFileCase{"garbled_ogg.ogg",
                                                       [] {
                                                           auto b = GoodOgg();
                                                           // The first Ogg page, 58 bytes with the Vorbis
                                                           // identification header, stays intact. XOR with a
                                                           // non-zero value changes each byte from 100 on.
                                                           for (size_t i = 100; i < b.size(); ++i) b[i] ^= 0x5A;
                                                           return b;
                                                       },
                                                       "Ogg Vorbis"}),
                         [](const auto& info) {
                             // The case names are file names, and GoogleTest allows no dot in a
                             // parameter name: cut_data.wav becomes cut_data_wav.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '.') ch = '_';
                             return n;
                         });

TEST(BadFile, MissingFileNamesThePath) {
    const ClipLoad load = AudioClip::Load("/nonexistent/Sounds/ID_99.ogg");
    EXPECT_FALSE(load.ok());
    EXPECT_NE(load.error.find("/nonexistent/Sounds/ID_99.ogg"), std::string::npos);
}

// A long clip streams, and its stream gives exactly what decoding it whole gives.
struct StreamCase {
    const char* name;
    bool ogg;
    int rate;
};
class Streaming : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streaming, MatchesWholeDecodeAndSeeksExactly) {
    const StreamCase c = GetParam();
    // Two seconds, above the 1.0 s limit set for the streamed load, so that clip must stream.
    const auto signal = Sine(300, c.rate, 2, c.rate * 2);
    const auto bytes = c.ogg ? MakeOgg(signal, c.rate, 2) : MakeWav(signal, c.rate, 2, WavKind::Pcm16);
    const ClipLoad whole = AudioClip::FromBytes(bytes, "whole");
    const ClipLoad streamed = AudioClip::FromBytes(bytes, "streamed", {.streamLongerThan = 1.0});
    ASSERT_TRUE(whole.ok() && streamed.ok()) << whole.error << streamed.error;
    ASSERT_TRUE(streamed.clip().streamed());
    EXPECT_FALSE(streamed.clip().data()->pcm);
    const auto ref = testing::Stereo(whole.clip());

    std::string error;
    auto stream = ClipStream::Open(streamed.clip().data()->encoded, error);
    ASSERT_TRUE(stream) << error;
    // Filled by reads of at most 777 frames. A 96000-frame clip is 123 such reads and 429 frames
    // more, so read edges don't line up with round block sizes.
    std::vector<float> got(ref.size());
    int64_t n = 0;
    while (int r = stream->Read(&got[size_t(n) * 2], int(std::min<int64_t>(777, whole.clip().frames() - n)))) n += r;
    ASSERT_EQ(n, whole.clip().frames());
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_NEAR(got[i], ref[i], 1e-5) << i;

    // Positions are frames of the 48 kHz clip, not of the source. At 44.1 kHz, 12345 is source
    // position 11341.97, so the seek has to restore the resampler's fraction as well. The first
    // seek goes back from the end of the stream, and the last leaves just the 100 frames that are
    // read.
    for (int64_t at : {int64_t(0), int64_t(1), int64_t(12345), whole.clip().frames() - 100}) {
        ASSERT_TRUE(stream->Seek(at));
        std::vector<float> chunk(200);
        const int r = stream->Read(chunk.data(), 100);
        ASSERT_EQ(r, 100);
        for (int i = 0; i < 200; ++i)
            ASSERT_NEAR(chunk[size_t(i)], ref[size_t(at) * 2 + size_t(i)], 1e-4) << "seek " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, Streaming,
                         ::testing::Values(StreamCase{"wav48k", false, 48000}, StreamCase{"wav44k1", false, 44100},
                                           StreamCase{"ogg48k", true, 48000}, StreamCase{"ogg44k1", true, 44100}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- resampler ----

struct RateCase {
    int in;
};
class ResamplerRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(ResamplerRates, KeepsDcAndLength) {
    const int in = GetParam().in;
    Resampler rs(in, kSampleRate);
    // One second of a constant. It comes out unchanged only if the filter's weights add up to 1 at
    // the fractional positions between input samples that this rate uses.
    std::vector<float> dc(size_t(in) * 2, 0.25f);
    std::vector<float> out;
    std::vector<float> buf(2 * 1000);
    size_t fed = 0;
    // Output is drained first, and input is given only when Pull has none. Push may take fewer
    // frames than offered, so fed moves by what it returns. Finish comes after the last input and
    // lets the filter's tail out, so that Done can become true.
    while (!rs.Done()) {
        const int n = rs.Pull(buf.data(), 1000);
        out.insert(out.end(), buf.begin(), buf.begin() + 2 * n);
        if (n == 0) {
            if (fed < dc.size() / 2)
                fed += size_t(rs.Push(&dc[fed * 2], int(std::min<size_t>(1000, dc.size() / 2 - fed))));
            else rs.Finish();
        }
    }
    ASSERT_EQ(int64_t(out.size() / 2), Resampler::OutputFrames(in, in, kSampleRate));
    // Forty input frames expressed in output frames, plus 50, times 2 for interleaved samples: at
    // 8000 Hz that is 290 frames or 580 samples, at 96000 Hz 70 frames or 140 samples.
    const size_t edge = size_t(2 * (40 * kSampleRate / in + 50));  // the filter meeting silence at both ends
    for (size_t i = edge; i < out.size() - edge; ++i) ASSERT_NEAR(out[i], 0.25f, 1e-4) << i;
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerRates,
                         ::testing::Values(RateCase{8000}, RateCase{11025}, RateCase{22050}, RateCase{44100},
                                           RateCase{48000}, RateCase{88200}, RateCase{96000}));

// Without a low-pass, the 30 kHz tone taken at 48 kHz would fold to 48 - 30 = 18 kHz at full
// level.
TEST(Resampler, DownsamplingRemovesWhatCannotBeRepresented) {
    // 30 kHz at 96 kHz is above the 24 kHz Nyquist of the output: it must not alias into the band.
    const ClipLoad load = AudioClip::FromBytes(MakeWav(Sine(30000, 96000, 1, 48000), 96000, 1, WavKind::Float32), "hf");
    ASSERT_TRUE(load.ok());
    const auto s = testing::Stereo(load.clip());
    double peak = 0;
    // Skips 2000 stereo frames at each end, where the abrupt start and stop of the tone hold
    // frequencies below 24 kHz that rightly pass.
    for (size_t i = 4000; i < s.size() - 4000; ++i) peak = std::max(peak, double(std::abs(s[i])));
    EXPECT_LT(peak, 0.5 * 0.001);  // below -60 dB of the input
}

}  // namespace
}  // namespace grooble::audio

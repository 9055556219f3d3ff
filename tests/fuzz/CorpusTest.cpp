// The crafted seeds of the fuzz corpus that once crashed, hung or asked for gigabytes: each is
// refused by its loader with a message that says what is wrong, and the good seeds load.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/assets/AssetPack.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipStream.h"
#include "engine/core/Log.h"
#include "engine/render/PngCodec.h"

namespace {

using namespace grooble;

// Returns the whole file as bytes. A missing file is recorded as a failure but does not end the
// test, because ASSERT cannot be used in a function that returns a value; the caller then goes on
// with an empty vector.
std::vector<uint8_t> Seed(const std::string& rel) {
    std::ifstream in(std::string(GROOBLE_SOURCE_DIR) + "/tests/fuzz/corpus/" + rel, std::ios::binary);
    EXPECT_TRUE(in) << rel << " missing: tests/fuzz/make_seeds.py writes it";
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// One seed and a fragment its error must contain, used by both the clip and the PNG suite. The
// fragment is searched for in the message, so the wording around it can change.
struct SeedCase {
    const char* file;
    const char* cause;  // in the error; empty: the file loads
    friend void PrintTo(const SeedCase& c, std::ostream* os) { *os << c.file; }
};

class ClipSeed : public ::testing::TestWithParam<SeedCase> {};

TEST_P(ClipSeed, IsRefusedWithItsCauseOrLoads) {
    const SeedCase c = GetParam();
    // Both loading modes must give the same verdict: a lazy load may not put off a refusal until
    // the clip is decoded.
    for (bool lazy : {false, true}) {
        const audio::ClipLoad load = audio::AudioClip::FromBytes(Seed(c.file), c.file, {.lazy = lazy});
        // An empty cause marks a seed that must load. The branch ends with continue, not return,
        // so that the second mode is tested as well.
        if (!*c.cause) {
            EXPECT_TRUE(load.ok()) << load.error;
            continue;
        }
        // Ends the test if the file loaded, as there would be no error text to look into.
        ASSERT_FALSE(load.ok());
        EXPECT_NE(load.error.find(c.file), std::string::npos) << load.error;
        EXPECT_NE(load.error.find(c.cause), std::string::npos) << load.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, ClipSeed,
    ::testing::Values(
        SeedCase{"ogg/good_mono.ogg", ""},
        SeedCase{"ogg/comment_vendor_length_max.ogg", "vendor text longer than the comment header"},
        SeedCase{"ogg/comment_vendor_length_int_max.ogg", "vendor text longer than the comment header"},
        SeedCase{"ogg/comment_vendor_longer_than_packet.ogg", "vendor text longer than the comment header"},
        SeedCase{"ogg/comment_count_huge.ogg", "more comments than the comment header holds"},
        SeedCase{"ogg/comment_count_past_packet.ogg", "more comments than the comment header holds"},
        SeedCase{"ogg/comment_length_max.ogg", "comment 1 longer than the comment header"},
        SeedCase{"ogg/comment_no_framing.ogg", "no framing bit"},
        SeedCase{"ogg/setup_codebook_huge.ogg", "codebook 0: too large"}, SeedCase{"ogg/setup_cut.ogg", "setup header"},
        SeedCase{"ogg/granule_huge.ogg", "granule position out of range"},
        SeedCase{"ogg/granule_12_hours.ogg", "longer than 30 minutes"},
        SeedCase{"ogg/codeword_31_bits.ogg", "codewords longer than 30 bits"},
        SeedCase{"ogg/finding_seek_granule_sign_bit.ogg", "granule position out of range"},
        // The last page's checksum is wrong, so the length scan finds no last page.
        SeedCase{"ogg/finding_last_page_bad_checksum_cuts_frame_below_window.ogg",
                 "empty or truncated Ogg Vorbis stream"},
        SeedCase{"wav/good_mono16.wav", ""}, SeedCase{"wav/good_stereo_float.wav", ""},
        SeedCase{"wav/good_24bit.wav", ""}, SeedCase{"wav/data_length_max.wav", "truncated data chunk"},
        SeedCase{"wav/fmt_short.wav", "truncated fmt chunk"}, SeedCase{"wav/zero_channels.wav", "channel count 0"},
        SeedCase{"wav/chunk_length_wraps.wav", "no fmt chunk"}));

// Found by the fuzzer: a seek into this stream tripped an assert inside stb_vorbis (abort in a
// debug build, writes past the channel buffer without asserts). The seek now fails, the stream
// reports corrupt data, and reading on gives nothing instead of touching the decoder again.
TEST(ClipSeek, IntoDataThatTripsTheDecodersChecksFailsCleanly) {
    const audio::ClipLoad load =
        audio::AudioClip::FromBytes(Seed("ogg/finding_seek_assertion.ogg"), "seek.ogg", {.streamLongerThan = 0});
    ASSERT_TRUE(load.ok()) << load.error;
    std::string error;
    auto stream = audio::ClipStream::Open(load.data->encoded, error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_FALSE(stream->Seek(load.clip().frames() / 2));
    EXPECT_TRUE(stream->Failed());
    std::vector<float> out(2 * 1024);
    EXPECT_EQ(stream->Read(out.data(), 1024), 0);
}

// Found by the fuzzer: the last page's granule cuts a frame short of its window, so the next
// frame's overlap went negative and the decoder shifted a negative value (undefined behaviour).
// Decoding now fails the stream: the clip is refused, in both sample formats.
TEST(ClipDecode, AFrameCutBelowItsWindowFailsTheStream) {
    for (bool int16 : {false, true}) {
        const audio::ClipLoad load = audio::AudioClip::FromBytes(
            Seed("ogg/finding_last_page_cuts_frame_below_window.ogg"), "cut.ogg", {.int16 = int16});
        ASSERT_FALSE(load.ok());
        EXPECT_NE(load.error.find("cut.ogg: truncated or corrupt audio data"), std::string::npos) << load.error;
    }
}

class PngSeed : public ::testing::TestWithParam<SeedCase> {};

TEST_P(PngSeed, IsRefusedWithItsCauseOrLoads) {
    const SeedCase c = GetParam();
    const auto bytes = Seed(c.file);
    // The name passed here must come back in the error text, which the checks below look for.
    const auto image = DecodePng(bytes.data(), bytes.size(), c.file, false);
    if (!*c.cause) {
        EXPECT_TRUE(image) << image.error;
        return;
    }
    ASSERT_FALSE(image);
    EXPECT_NE(image.error.find(c.file), std::string::npos) << image.error;
    EXPECT_NE(image.error.find(c.cause), std::string::npos) << image.error;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, PngSeed,
    ::testing::Values(SeedCase{"png/good_4x4.png", ""},
                      SeedCase{"png/empty_first_idat.png", "empty IDAT chunk before any image data"},
                      SeedCase{"png/no_idat_many_chunks.png", "cannot decode"},
                      SeedCase{"png/idat_length_past_end.png", "image data runs past the end of the file"},
                      SeedCase{"png/finding_idat_length_1gb.png", "image data runs past the end of the file"},
                      SeedCase{"png/finding_idat_cut_in_its_header.png", "image data runs past the end of the file"},
                      SeedCase{"png/huge_dimensions.png", "16384x16384 is out of range"},
                      SeedCase{"png/finding_header_asks_1gb.png", "is out of range"}));

class PackSeed : public ::testing::TestWithParam<SeedCase> {};

TEST_P(PackSeed, IsRefusedWithItsCauseOrLoads) {
    const SeedCase c = GetParam();
    const auto bytes = Seed(c.file);
    const AssetPack pack = ReadAssetPack(bytes.data(), bytes.size());
    if (!*c.cause) {
        EXPECT_TRUE(pack) << pack.error;
        EXPECT_FALSE(pack.entries.empty());
        return;
    }
    EXPECT_FALSE(pack);
    EXPECT_NE(pack.error.find(c.cause), std::string::npos) << pack.error;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, PackSeed,
    ::testing::Values(SeedCase{"pack/good.pack", ""},
                      SeedCase{"pack/index_length_max.pack", "index runs past the end of the file"},
                      SeedCase{"pack/sizes_wrap.pack", "entry 1 (\"b\") is truncated"},
                      SeedCase{"pack/dot_dot.pack", "\"..\" segment"},
                      SeedCase{"pack/same_file_twice.pack", "names a file an earlier entry holds"}));

}  // namespace

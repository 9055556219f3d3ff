/*
 * Checks the text form of a mix in both directions. The base64url and CRC helpers are held to
 * known vectors first, then whole mixes go through Encode and Decode, and malformed codes must be
 * refused with the right error and message. CodeFromText is tested on the texts a player may
 * paste, and the last test chains it with Encode and Decode. A code's bytes are version, stage,
 * length of the level id, the id, slot count, the slots, and a two-byte checksum.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stage_core/MixCode.h"

namespace {

using namespace mix_code;

// A code from raw body bytes, with the checksum a writer puts at the end.
std::string Craft(std::vector<uint8_t> body) {
    // Computed before anything is appended, so it covers the body alone. The high byte goes first:
    // 0x29B1 would be added as 0x29, 0xB1. With a valid checksum, a crafted body gets past that
    // check and is refused for its contents.
    const uint16_t crc = Crc16(body.data(), body.size());
    body.push_back(uint8_t(crc >> 8));
    body.push_back(uint8_t(crc & 0xFF));
    return Base64UrlEncode(body);
}

// By hand, the bytes fb ff split into 111110, 111111 and 1111 padded to 111100, which are 62, 63
// and 60, or "-_8". Two bytes give three characters because no '=' padding is written.
TEST(MixCodePieces, Base64UrlAndCrcMatchTheirPublishedVectors) {
    const std::string foobar = "foobar";
    EXPECT_EQ(Base64UrlEncode({foobar.begin(), foobar.end()}), "Zm9vYmFy");
    EXPECT_EQ(Base64UrlEncode({'f', 'o'}), "Zm8");
    // The two characters where base64url differs from base64 ('+' '/').
    EXPECT_EQ(Base64UrlEncode({0xfb, 0xff}), "-_8");
    std::vector<uint8_t> back;
    ASSERT_TRUE(Base64UrlDecode("-_8", back));
    EXPECT_EQ(back, (std::vector<uint8_t>{0xfb, 0xff}));
    // The vector still holds two bytes from the decode above, so this passes only if decoding
    // replaces the contents instead of appending to them.
    ASSERT_TRUE(Base64UrlDecode("Zm9vYmFy", back));
    EXPECT_EQ(std::string(back.begin(), back.end()), "foobar");
    const std::string check = "123456789";
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x29B1);
}

Mix Music(std::string level, std::vector<MixSlot> slots) {
    return {StageKind::Music, std::move(level), std::move(slots)};
}
// A filled music slot carries one character number in a single byte, so 255 is the highest.
MixSlot Char(uint8_t c, bool muted = false, bool preview = false) {
    return {.filled = true, .muted = muted, .preview = preview, .character = c};
}
// A filled Beats slot carries a list of picks instead of a character. Their order is part of the
// mix, since comparing vectors compares it too.
MixSlot Monster(std::vector<MonsterPick> picks, bool muted = false, bool preview = false) {
    return {.filled = true, .muted = muted, .preview = preview, .monster = std::move(picks)};
}

struct RoundTripCase {
    const char* what;
    Mix mix;
};
class MixCodeRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Encodes and decodes each mix, then works out the expected length independently, so a stray byte
// in the format fails even when the round trip succeeds.
TEST_P(MixCodeRoundTrip, DecodesToTheSameMixAndStaysShort) {
    const Mix& mix = GetParam().mix;
    const std::string code = Encode(mix);
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // have.
    for (char c : code) ASSERT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << code;
    const Decoded d = Decode(code);
    ASSERT_TRUE(d.mix) << Message(d);
    // A Beats code stores no level id, so equality here also requires Decode to fill in
    // kBeatsLevel.
    EXPECT_EQ(*d.mix, mix);
    EXPECT_EQ(d.version, kVersion);
    // Nothing but the documented bytes: header, level id, slot count, per slot its flags and
    // what it holds, the checksum; four characters per three bytes, no padding.
    size_t bytes = 3 + (mix.stage == StageKind::Music ? mix.level.size() : 0) + 1 + 2;
    // An empty slot costs only its flags byte. A music slot adds the character; a Beats slot adds
    // a count and two bytes for each pick.
    for (const MixSlot& s : mix.slots)
        bytes += !s.filled ? 1 : mix.stage == StageKind::Music ? 2 : 2 + 2 * s.monster.size();
    // Rounds bits up to whole six-bit characters. The empty "sunny_park" stage has 3 + 10 + 1 + 2
    // = 16 bytes, or 128 bits, which gives 22 characters.
    EXPECT_EQ(code.size(), (bytes * 8 + 5) / 6) << code;
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, MixCodeRoundTrip,
    ::testing::Values(
        RoundTripCase{"empty stage", Music("sunny_park", {})}, RoundTripCase{"one", Music("sunny_park", {Char(0)})},
        RoundTripCase{"full form 2 with flags",
                      Music("moon_lofi", {Char(15), Char(3, true), Char(7), Char(1, false, true), Char(2, true),
                                          Char(9), Char(12)})},
        RoundTripCase{"gaps keep their place", Music("neon_space", {MixSlot{}, Char(4), MixSlot{}, Char(5, true)})},
        RoundTripCase{"longest id, most slots",
                      Music(std::string(kMaxLevelIdBytes, 'z'), std::vector<MixSlot>(kMaxSlots, Char(255, true)))},
        RoundTripCase{"beats", Mix{StageKind::Beats,
                                   kBeatsLevel,
                                   {Monster({{3, 1}, {1, 4}, {5, 0}}), MixSlot{},
                                    Monster({{3, 7}, {5, 2}, {7, 0}, {6, 3}, {4, 1}, {2, 2}, {1, 0}}, true)}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "empty stage" becomes
        // "empty_stage". Descriptions must still differ after this replacement.
        std::string n = info.param.what;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

struct RefusedCase {
    const char* what;
    std::string code;
    DecodeError error;
    // Several errors share one message, so the error code is checked separately.
    const char* message;
};
class MixCodeRefused : public ::testing::TestWithParam<RefusedCase> {};

// Message takes the whole result, not just the error, because the text for a newer version names
// the version number it found.
TEST_P(MixCodeRefused, NamesWhatIsWrong) {
    const RefusedCase& c = GetParam();
    const Decoded d = Decode(c.code);
    EXPECT_FALSE(d.mix);
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(Message(d), c.message);
}

// Changes the character in the middle of the code. An 'A' becomes 'B' and anything else 'A', so it
// always differs yet stays in the alphabet, and the refusal comes from the checksum.
std::string FlipLastBodyChar(std::string code) {
    code[code.size() / 2] = code[code.size() / 2] == 'A' ? 'B' : 'A';
    return code;
}

// Each case is meant to fail at one particular check. Five characters leave six spare bits, which
// make no byte, while a cut at 16 gives exactly 12 bytes and so gets as far as the checksum. The
// newer version carries an extra byte to show that the version is judged before the layout. In the
// slot cases, flag value 1 means filled and 2 muted, so 9 contains the unknown bit 8.
INSTANTIATE_TEST_SUITE_P(
    Codes, MixCodeRefused,
    ::testing::Values(
        RefusedCase{"empty", "", DecodeError::Empty, "There is no mix code to open."},
        RefusedCase{"a plus sign", "AQAK+3Nj", DecodeError::NotBase64, "This link is damaged — ask for it again"},
        RefusedCase{"a space inside", "AQAK c3Vu", DecodeError::NotBase64, "This link is damaged — ask for it again"},
        RefusedCase{"a length no bytes give", "AQAKc", DecodeError::NotBase64,
                    "This link is damaged — ask for it again"},
        RefusedCase{"two bytes", Base64UrlEncode({1, 2}), DecodeError::TooShort,
                    "This link is damaged — ask for it again"},
        RefusedCase{"one character changed", FlipLastBodyChar(Encode(Music("sunny_park", {Char(1), Char(2)}))),
                    DecodeError::Checksum, "This link is damaged — ask for it again"},
        RefusedCase{"cut short", Encode(Music("sunny_park", {Char(1), Char(2)})).substr(0, 16), DecodeError::Checksum,
                    "This link is damaged — ask for it again"},
        RefusedCase{"newer version", Craft({2, 0, 1, 'x', 0, 0xAA}), DecodeError::NewerVersion,
                    "This mix was made with a newer version of the game (code version 2). Update the game to open it."},
        RefusedCase{"version 0", Craft({0, 0, 1, 'x', 0}), DecodeError::BadVersion,
                    "This is not a mix code this game can read."},
        RefusedCase{"bytes after the slots", Craft({1, 0, 1, 'x', 1, 1, 3, 9}), DecodeError::BadLayout,
                    "This link is damaged — ask for it again"},
        RefusedCase{"a slot cut off", Craft({1, 0, 1, 'x', 2, 1, 3, 1}), DecodeError::BadLayout,
                    "This link is damaged — ask for it again"},
        RefusedCase{"unknown stage", Craft({1, 2, 1, 'x', 0}), DecodeError::BadLayout,
                    "This link is damaged — ask for it again"},
        RefusedCase{"no level", Craft({1, 0, 0, 0}), DecodeError::BadLayout, "This link is damaged — ask for it again"},
        RefusedCase{"a control character in the level", Craft({1, 0, 2, 'x', '\n', 0}), DecodeError::BadLayout,
                    "This link is damaged — ask for it again"},
        RefusedCase{"beats with a level", Craft({1, 1, 1, 'x', 0}), DecodeError::BadLayout,
                    "This link is damaged — ask for it again"},
        RefusedCase{"17 slots", Craft({1, 0, 1, 'x', 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                    DecodeError::BadLayout, "This link is damaged — ask for it again"},
        RefusedCase{"an unknown flag", Craft({1, 0, 1, 'x', 1, 9, 3}), DecodeError::BadLayout,
                    "This link is damaged — ask for it again"},
        RefusedCase{"an empty slot muted", Craft({1, 0, 1, 'x', 1, 2}), DecodeError::BadLayout,
                    "This link is damaged — ask for it again"},
        RefusedCase{"a monster of no parts", Craft({1, 1, 0, 1, 1, 0}), DecodeError::BadLayout,
                    "This link is damaged — ask for it again"}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

struct TextCase {
    const char* text;
    // Empty when the text holds no code.
    const char* code;
};
class MixCodeFromText : public ::testing::TestWithParam<TextCase> {};

TEST_P(MixCodeFromText, FindsTheCode) { EXPECT_EQ(CodeFromText(GetParam().text), GetParam().code); }

// The scheme, host and "mix" key may arrive in any letter case, but the code's own case must
// survive because base64url is case-sensitive. Line breaks are dropped wherever they fall, even
// inside the key, escaped blanks at the end are cut off, and an '&' ends the code.
INSTANTIATE_TEST_SUITE_P(Texts, MixCodeFromText,
                         ::testing::Values(TextCase{"AQAKc3Vu", "AQAKc3Vu"}, TextCase{"  AQAKc3Vu\n", "AQAKc3Vu"},
                                           TextCase{"#mix=AQAKc3Vu", "AQAKc3Vu"}, TextCase{"mix=AQAKc3Vu", "AQAKc3Vu"},
                                           TextCase{"http://127.0.0.1:8080/#mix=AQAKc3Vu", "AQAKc3Vu"},
                                           TextCase{"https://example.org/play/?x=1#a=2&mix=AQAKc3Vu&b=3", "AQAKc3Vu"},
                                           TextCase{"https://example.org/#other=1", ""}, TextCase{"", ""},
                                           // What a chat app does to a link on its way.
                                           TextCase{"HTTPS://EXAMPLE.ORG/#mix=AQAKc3Vu", "AQAKc3Vu"},
                                           TextCase{"Https://Example.org/#MIX=AQAKc3Vu", "AQAKc3Vu"},
                                           TextCase{"https://example.org/#mix=AQAKc3Vu%20", "AQAKc3Vu"},
                                           TextCase{"https://example.org/#mix=AQAKc3Vu%20%20 \t", "AQAKc3Vu"},
                                           TextCase{"https://example.org/#mix=AQAKc3Vu%0A", "AQAKc3Vu"},
                                           TextCase{"https://example.org/#mix=AQAKc3Vu%20&b=3", "AQAKc3Vu"},
                                           TextCase{"https://example.org/#mix=AQ\nAKc3Vu", "AQAKc3Vu"},
                                           TextCase{"https://example.org/#mix=\r\nAQAK\r\nc3Vu\r\n", "AQAKc3Vu"},
                                           TextCase{"https://exam\nple.org/#mi\nx=AQAKc3Vu", "AQAKc3Vu"}));

// A code the chat app mangled on its way still opens whole.
TEST(MixCodeFromText, AManhandledLinkOpensTheSameMix) {
    const Mix mix = Music("sunny_park", {Char(1), Char(2)});
    const std::string link = "HTTPS://Example.ORG/Play/#MIX=" + Encode(mix);
    // The first 30 characters are everything up to and including "#MIX=", so the line break falls
    // right before the code.
    std::string wrapped = link.substr(0, 30) + "\r\n" + link.substr(30) + "%20%20";
    // The checksum makes this strict: a character lost or changed during extraction would be
    // refused here.
    const Decoded d = Decode(CodeFromText(wrapped));
    ASSERT_TRUE(d.mix) << Message(d);
    EXPECT_EQ(*d.mix, mix);
}

}  // namespace

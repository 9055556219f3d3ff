// The web game's asset pack: a good pack gives every file where its bytes are; a broken or
// hostile one (short, sizes past the end or wrapping, the same file twice, paths that climb
// out with "..") is refused whole, with a reason, and hands out nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/AssetPack.h"

namespace {

using Bytes = std::vector<uint8_t>;

// "GRPK", the index length (or `lengthOverride`), the index, the files' bytes.
Bytes Pack(const std::string& index, const std::string& body, int64_t lengthOverride = -1) {
    // Zero and up count as an override, and 0xFFFFFFFF stays positive in 64 bits, so it is not
    // mistaken for the -1 default.
    const uint32_t n = lengthOverride >= 0 ? uint32_t(lengthOverride) : uint32_t(index.size());
    // The length is written lowest byte first: a 2-byte index gives 2, 0, 0, 0. The header is thus
    // 8 bytes and the index starts at offset 8.
    Bytes b = {'G', 'R', 'P', 'K', uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    b.insert(b.end(), index.begin(), index.end());
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Cuts an entry's bytes out of the whole pack, so offset counts from the pack's first byte and not
// from the end of the index. The entry must lie inside the pack, which is why it is used only
// after a successful read; size 0 gives an empty string.
std::string At(const Bytes& pack, const grooble::AssetPackEntry& e) {
    return std::string(pack.begin() + std::ptrdiff_t(e.offset), pack.begin() + std::ptrdiff_t(e.offset + e.size));
}

TEST(AssetPack, FindsEveryFileInIndexOrder) {
    // The sizes 2, 0 and 3 use up the 5 body bytes exactly. The empty file takes no room, so the
    // third one starts 2 bytes into the body, right after "{}".
    const Bytes pack = Pack(R"([{"path":"levels/a.json","size":2},{"path":"empty","size":0},)"
                            R"({"path":"/settings/web.json","size":3}])",
                            "{}xyz");
    const grooble::AssetPack p = grooble::ReadAssetPack(pack.data(), pack.size());
    ASSERT_TRUE(p) << p.error;
    // Stops the test here on a wrong count, since the lines below index the entries directly.
    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_EQ(p.entries[0].path, "levels/a.json");
    EXPECT_EQ(At(pack, p.entries[0]), "{}");
    EXPECT_FALSE(p.entries[0].placed());
    EXPECT_EQ(At(pack, p.entries[1]), "");
    EXPECT_EQ(At(pack, p.entries[2]), "xyz");
    // The path with a leading slash is the one that counts as placed; the relative "levels/a.json"
    // above does not.
    EXPECT_TRUE(p.entries[2].placed());
}

// Ten bytes, header and "[]", make a valid pack with no files, unlike an input of no bytes at all,
// which is refused below.
TEST(AssetPack, AnEmptyIndexIsAnEmptyPack) {
    const Bytes pack = Pack("[]", "");
    const grooble::AssetPack p = grooble::ReadAssetPack(pack.data(), pack.size());
    EXPECT_TRUE(p) << p.error;
    EXPECT_TRUE(p.entries.empty());
}

// One bad pack and the reason expected for it; `what` appears only in failure messages.
struct BrokenCase {
    const char* what;
    Bytes pack;
    const char* error;  // a part of the reason
};

class AssetPackBroken : public ::testing::TestWithParam<BrokenCase> {};

// Runs once for each case in the list below. The reason is matched by a piece of its text, so the
// wording around that piece may change, but the "Asset pack: " prefix may not.
TEST_P(AssetPackBroken, IsRefusedWhole) {
    const BrokenCase& c = GetParam();
    const grooble::AssetPack p = grooble::ReadAssetPack(c.pack.data(), c.pack.size());
    EXPECT_FALSE(p) << c.what;
    // Holds even where good entries come before the bad one: in "the last file cut short" file a
    // is complete, yet it must not be handed out.
    EXPECT_TRUE(p.entries.empty()) << c.what;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << c.what << ": " << p.error;
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(p.error.rfind("Asset pack: ", 0), 0u) << c.what << ": " << p.error;
}

// Needs exactly 4 body bytes: "abc" leaves one byte for b, and "abcde" leaves one byte over.
const std::string kOne = R"([{"path":"a","size":2},{"path":"b","size":2}])";

INSTANTIATE_TEST_SUITE_P(
    Packs, AssetPackBroken,
    ::testing::Values(
        BrokenCase{"no bytes", {}, "not a pack file"},
        BrokenCase{"a header cut short", {'G', 'R', 'P', 'K', 2, 0}, "not a pack file"},
        BrokenCase{"another magic", Bytes{'P', 'K', 3, 4, 2, 0, 0, 0, '[', ']'}, "not a pack file"},
        BrokenCase{"an index length past the end", Pack("[]", "", 3), "index runs past the end"},
        BrokenCase{"an index length of 4 GB", Pack("[]", "", 0xFFFFFFFF), "index runs past the end"},
        BrokenCase{"an index that is not JSON", Pack("[{", ""), "not valid JSON"},
        BrokenCase{"an index that is not a list", Pack(R"({"path":"a","size":0})", ""), "not a JSON list"},
        BrokenCase{"an entry that is not an object", Pack("[1]", ""), "entry 0 is not an object"},
        BrokenCase{"an entry without a path", Pack(R"([{"size":0}])", ""), "entry 0 has no \"path\""},
        BrokenCase{"a negative size", Pack(R"([{"path":"a","size":-1}])", ""), "non-negative \"size\""},
        BrokenCase{"a fractional size", Pack(R"([{"path":"a","size":1.5}])", "ab"), "non-negative \"size\""},
        BrokenCase{"a size as text", Pack(R"([{"path":"a","size":"2"}])", "ab"), "non-negative \"size\""},
        BrokenCase{"the last file cut short", Pack(kOne, "abc"), "entry 1 (\"b\") is truncated"},
        BrokenCase{"a size past the end", Pack(R"([{"path":"a","size":4294967296}])", "ab"), "is truncated"},
        // Added up in 64 bits these wrap round to 0, less than the bytes that are there.
        BrokenCase{"sizes that wrap round",
                   Pack(R"([{"path":"a","size":1},{"path":"b","size":18446744073709551615}])", "ab"),
                   "entry 1 (\"b\") is truncated"},
        BrokenCase{"bytes after the last file", Pack(kOne, "abcde"), "1 bytes after the last file"},
        BrokenCase{"the same file twice", Pack(R"([{"path":"a","size":1},{"path":"a","size":1}])", "ab"),
                   "entry 1 (\"a\") names a file an earlier entry holds"},
        BrokenCase{"a path climbing out", Pack(R"([{"path":"../prefs.json","size":0}])", ""), "\"..\" segment"},
        BrokenCase{"an absolute path climbing out", Pack(R"([{"path":"/settings/../../etc/x","size":0}])", ""),
                   "\"..\" segment"},
        BrokenCase{"a path ending in ..", Pack(R"([{"path":"levels/..","size":0}])", ""), "\"..\" segment"},
        BrokenCase{"a . segment", Pack(R"([{"path":"levels/./a","size":0}])", ""), "\".\" segment"},
        BrokenCase{"an empty path", Pack(R"([{"path":"","size":0}])", ""), "an empty path"},
        BrokenCase{"a doubled slash", Pack(R"([{"path":"levels//a","size":0}])", ""), "an empty segment"},
        BrokenCase{"a trailing slash", Pack(R"([{"path":"levels/","size":0}])", ""), "an empty segment"},
        BrokenCase{"the root", Pack(R"([{"path":"/","size":0}])", ""), "an empty segment"},
        BrokenCase{"a backslash", Pack(R"([{"path":"..\\x","size":0}])", ""), "a backslash"},
        BrokenCase{"a NUL byte", Pack(R"([{"path":"a\u0000/b","size":0}])", ""), "a NUL byte"}));

}  // namespace

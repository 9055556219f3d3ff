/*
 * Exercises loading of PNG files and JSON sprite atlases from disk, covering both good input and
 * input that must be refused. A shared fixture gives each test a scratch directory. Tests write
 * images and JSON there, pass the paths to a texture store or the atlas loader, and inspect the
 * resulting pixels, sprites or error text. Failure tests also check that the returned error
 * reached the log and that the stores hold just what they held before. A log capture therefore has
 * to exist before the failing call is made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/PngCodec.h"
#include "engine/render/SpriteAtlas.h"

namespace grooble {
namespace {

namespace fs = std::filesystem;

// Red goes in the lowest byte and alpha in the highest, so Pack(128, 0, 0, 128) is 0x80000080.
// Arguments must stay within 0 to 255, since a larger value would spill into the next channel.
Rgba8 Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// Fixture that owns one scratch directory per test. Suites that need no further state alias it,
// which gives them their own suite name in the test output.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is keyed by the test name alone, without the suite. A parameterized test
        // has a slash in its name, as in FailWithTheFileNamed/Missing, so its path is nested and
        // needs create_directories rather than create_directory.
        dir_ = fs::temp_directory_path() /
               ("grooble_render_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears whatever an interrupted earlier run left behind. A stale file could otherwise
        // make a case that expects a missing file find one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file can be read straight afterwards. Binary mode keeps the bytes free of newline
        // translation.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // Gives an empty string when the file cannot be opened.
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A width x height PNG with straight-alpha pixel (10, 20, 30, 128) everywhere.
    void WritePng(const std::string& name, int width, int height) const {
        std::vector<Rgba8> px(size_t(width) * size_t(height), PremultiplyStraight(10, 200, 30, 128));
        // An empty string from the writer means success. A failed ASSERT returns from this helper
        // only; the calling test is marked failed but keeps running.
        ASSERT_EQ(WritePngFile(Path(name), width, height, px.data()), "");
    }
    fs::path dir_;
};

// ---- PNG ----

using PngLoad = TempDir;

TEST_F(PngLoad, ConvertsStraightToPremultiplied) {
    // Four RGBA texels. The last is exact under premultiplication by alpha 51, which is one fifth
    // of 255: 100, 50, 200 become 20, 10, 40. The third has colour but zero alpha, so its colour
    // has to vanish.
    std::vector<uint8_t> straight = {255, 0, 0, 128, 0, 255, 0, 255, 9, 9, 9, 0, 100, 50, 200, 51};
    TextureStore store;
    TextureId src = store.CreateFromStraight("src", 2, 2, straight.data());
    ASSERT_EQ(WritePngFile(Path("p.png"), 2, 2, store.Get(src)->pixels.data()), "");
    auto id = store.LoadPngFile(Path("p.png"));
    ASSERT_TRUE(id) << id.error;
    const Texture* t = store.Get(*id);
    ASSERT_EQ(t->width, 2);
    EXPECT_EQ(t->pixels[0], Pack(128, 0, 0, 128));
    EXPECT_EQ(t->pixels[1], Pack(0, 255, 0, 255));
    EXPECT_EQ(t->pixels[2], 0u);  // fully transparent texels carry no colour
    EXPECT_EQ(t->pixels[3], Pack(20, 10, 40, 51));
    EXPECT_FALSE(t->opaque);
    // The built-in white texture is present without being loaded, which is why the failure tests
    // below expect a texture count of 1 and not 0.
    EXPECT_EQ(store.Get(kWhiteTexture)->pixels[0], 0xFFFFFFFFu);
}

struct PngErrorCase {
    const char* name;
    const char* file;  // written with `bytes` unless null
    int bytes;         // -1: no file; -2: text; otherwise a prefix of a real PNG
    const char* message;
};
class PngErrors : public TempDir, public ::testing::WithParamInterface<PngErrorCase> {};

TEST_P(PngErrors, FailWithTheFileNamed) {
    const PngErrorCase& c = GetParam();
    // Written for each case, as the prefix cases cut their bytes from this valid file.
    WritePng("good.png", 8, 8);
    std::string good = Read("good.png");
    if (c.bytes == -2) Write(c.file, "hello, not an image");
    else if (c.bytes >= 0) Write(c.file, good.substr(0, size_t(c.bytes)));
    LogCapture log;
    TextureStore store;
    auto id = store.LoadPngFile(Path(c.file));
    ASSERT_FALSE(id);
    // The full path has to appear in the error, as well as the reason.
    EXPECT_NE(id.error.find(Path(c.file)), std::string::npos) << id.error;
    EXPECT_NE(id.error.find(c.message), std::string::npos) << id.error;
    EXPECT_TRUE(log.Contains(id.error));
    EXPECT_EQ(store.Count(), 1u);
}

// The signature takes 8 bytes and the IHDR chunk 25, so the header ends at byte 33. A 20-byte
// prefix stops inside IHDR and is reported as not a PNG, while a 60-byte prefix has a whole header
// and fails later, in decoding.
INSTANTIATE_TEST_SUITE_P(Files, PngErrors,
                         ::testing::Values(PngErrorCase{"Missing", "none.png", -1, "cannot open"},
                                           PngErrorCase{"Empty", "empty.png", 0, "empty"},
                                           PngErrorCase{"NotPng", "text.png", -2, "not a PNG"},
                                           PngErrorCase{"HeaderOnly", "cut.png", 20, "not a PNG"},
                                           PngErrorCase{"Truncated", "cut.png", 60, "cannot decode"}),
                         [](const auto& info) { return std::string(info.param.name); });

// stb_image copies an empty first IDAT chunk from a null buffer: refused before stb sees it.
// An empty IDAT after image data is legal and harmless, and still decodes.
TEST_F(PngLoad, EmptyIdatBeforeImageDataIsRefused) {
    WritePng("good.png", 8, 8);
    const std::string good = Read("good.png");
    size_t firstIdat = 0, afterFirstIdat = 0;
    // Walks the chunks, starting after the 8-byte signature. Each chunk is a 4-byte big-endian
    // length, a 4-byte type, the data and a 4-byte CRC, so the next one starts 12 + length bytes
    // on: IHDR holds 13 bytes, which leads from 8 to 33. The loop condition keeps the length and
    // type reads inside the string.
    for (size_t at = 8; at + 12 <= good.size();) {
        const auto* p = reinterpret_cast<const uint8_t*>(good.data() + at);
        const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
        if (good.compare(at + 4, 4, "IDAT") == 0) {
            firstIdat = at;
            afterFirstIdat = at + 12 + length;
            break;
        }
        at += 12 + length;
    }
    // Zero means no IDAT was found, since real chunk offsets start at 8.
    ASSERT_GT(firstIdat, 0u);
    // The explicit count of 12 is needed because the literal begins with zero bytes, at which a
    // plain C-string constructor would stop.
    const std::string emptyIdat("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);  // length 0, type, CRC-32 of "IDAT"

    std::string before = good;
    before.insert(firstIdat, emptyIdat);
    LogCapture log;
    auto refused = DecodePng(before.data(), before.size(), "before.png");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error, "PNG \"before.png\": empty IDAT chunk before any image data");
    EXPECT_TRUE(log.Contains(refused.error));

    // Starts again from the untouched file because afterFirstIdat is an offset into it; in the
    // other copy everything from the first IDAT on has moved by 12 bytes.
    std::string after = good;
    after.insert(afterFirstIdat, emptyIdat);
    auto decoded = DecodePng(after.data(), after.size(), "after.png");
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded->width, 8);
    // Index 63 is the last pixel of the 8 x 8 image, so the data was decoded to its end.
    EXPECT_EQ(decoded->pixels[63], PremultiplyStraight(10, 200, 30, 128));
}

// ---- atlases ----

using Atlas = TempDir;

// The first sprite sets every optional field and the second sets none, so one load covers both
// explicit values and defaults.
constexpr const char* kAtlas = R"({
  "image": "ui.png", "width": 64, "height": 32,
  "sprites": [
    {"name": "btn", "x": 0, "y": 0, "w": 32, "h": 16, "pivot": [0.25, 1], "border": [1, 2, 3, 4], "ppu": 50},
    {"name": "icon", "x": 32, "y": 16, "w": 32, "h": 16}
  ]
})";

TEST_F(Atlas, LoadsSpritesWithDefaultsAndUvs) {
    WritePng("ui.png", 64, 32);
    Write("ui.json", kAtlas);
    TextureStore textures;
    SpriteRegistry sprites;
    auto info = LoadAtlasFile(Path("ui.json"), textures, sprites);
    ASSERT_TRUE(info) << info.error;
    EXPECT_EQ(info->sprites, (std::vector<std::string>{"btn", "icon"}));
    const Sprite* btn = sprites.Find("btn");
    const Sprite* icon = sprites.Find("icon");
    ASSERT_TRUE(btn && icon);
    EXPECT_EQ(btn->texture, info->texture);
    EXPECT_EQ(btn->rect, (Rect{0, 0, 32, 16}));
    EXPECT_EQ(btn->pivot, (Vec2{0.25f, 1}));
    EXPECT_EQ(btn->border, (SpriteBorder{1, 2, 3, 4}));
    EXPECT_EQ(btn->ppu, 50);
    EXPECT_EQ(icon->pivot, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(icon->border, SpriteBorder{});
    EXPECT_EQ(icon->ppu, 100);
    // UVs are the pixel rect divided by the image size: 32/64 and 16/32 for the origin, and the
    // same for the extent.
    EXPECT_EQ(icon->uv, (Rect{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(icon->size(), (Vec2{32, 16}));
    EXPECT_EQ(icon->atlas, Path("ui.json"));
    EXPECT_EQ(textures.Get(info->texture)->pixels[0], PremultiplyStraight(10, 200, 30, 128));
}

struct AtlasErrorCase {
    const char* name;
    // Owns its text, because many cases build their JSON at run time through One().
    std::string json;
    const char* message;  // part of the error
};
class AtlasErrors : public TempDir, public ::testing::WithParamInterface<AtlasErrorCase> {};

TEST_P(AtlasErrors, FailNamingFileAndFieldAndAddNothing) {
    const AtlasErrorCase& c = GetParam();
    // Both images exist for every case, so an error about an image comes from what the JSON says
    // about it.
    WritePng("ui.png", 64, 32);
    Write("bad.png", "garbage");
    Write("a.json", c.json);
    TextureStore textures;
    SpriteRegistry sprites;
    LogCapture log;
    auto info = LoadAtlasFile(Path("a.json"), textures, sprites);
    ASSERT_FALSE(info);
    EXPECT_NE(info.error.find(Path("a.json")), std::string::npos) << info.error;
    EXPECT_NE(info.error.find(c.message), std::string::npos) << info.error;
    // Compares the whole list of logged errors: one failure has to be logged exactly once, with
    // the same text that is returned.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{info.error});
    EXPECT_EQ(sprites.Count(), 0u);
    // Only the built-in white texture may remain, even where the image itself is valid and the
    // failure lies in a sprite or the declared size.
    EXPECT_EQ(textures.Count(), 1u);
}

// Wraps sprite text in an otherwise valid atlas, so a case shows just its faulty part. The sprite
// argument may hold several comma-separated objects or be empty, and replacing top moves the fault
// to the image fields.
std::string One(const std::string& sprite, const std::string& top = R"("image": "ui.png", "width": 64, "height": 32)") {
    return "{" + top + R"(, "sprites": [)" + sprite + "]}";
}

// The range cases fail by sums, not single values: x 40 plus w 32 gives 72, past the 64-pixel
// image, and borders of 5 and 5 need 10 pixels of an 8-pixel sprite.
INSTANTIATE_TEST_SUITE_P(
    Files, AtlasErrors,
    ::testing::Values(
        AtlasErrorCase{"NotJson", "{ nope", "not valid JSON"},
        AtlasErrorCase{"NotObject", "[1, 2]", "not a JSON object"},
        AtlasErrorCase{"NoWidth", R"({"image": "ui.png", "height": 32, "sprites": []})", "missing field \"width\""},
        AtlasErrorCase{"NoSprites", R"({"image": "ui.png", "width": 64, "height": 32})", "missing field \"sprites\""},
        AtlasErrorCase{"NoName", One(R"({"x": 0, "y": 0, "w": 1, "h": 1})"), "sprites[0]: field \"name\""},
        AtlasErrorCase{"NegativeX", One(R"({"name": "s", "x": -1, "y": 0, "w": 1, "h": 1})"), "(\"s\"): field \"x\""},
        AtlasErrorCase{"ZeroWidth", One(R"({"name": "s", "x": 0, "y": 0, "w": 0, "h": 1})"),
                       "field \"w\" must be positive"},
        AtlasErrorCase{"StringH", One(R"({"name": "s", "x": 0, "y": 0, "w": 1, "h": "2"})"),
                       "field \"h\" must be an integer"},
        AtlasErrorCase{"OutsideImage", One(R"({"name": "s", "x": 40, "y": 0, "w": 32, "h": 1})"), "lies outside"},
        AtlasErrorCase{"BadPivot", One(R"({"name": "s", "x": 0, "y": 0, "w": 1, "h": 1, "pivot": [1]})"),
                       "field \"pivot\""},
        AtlasErrorCase{"NegativeBorder",
                       One(R"({"name": "s", "x": 0, "y": 0, "w": 8, "h": 8, "border": [0, -1, 0, 0]})"),
                       "field \"border\" must not be negative"},
        AtlasErrorCase{"BorderTooWide", One(R"({"name": "s", "x": 0, "y": 0, "w": 8, "h": 8, "border": [5, 0, 5, 0]})"),
                       "larger than the sprite"},
        AtlasErrorCase{"ZeroPpu", One(R"({"name": "s", "x": 0, "y": 0, "w": 1, "h": 1, "ppu": 0})"), "field \"ppu\""},
        AtlasErrorCase{
            "DuplicateInFile",
            One(R"({"name": "s", "x": 0, "y": 0, "w": 1, "h": 1}, {"name": "s", "x": 1, "y": 0, "w": 1, "h": 1})"),
            "sprite \"s\" is already defined"},
        AtlasErrorCase{"MissingImage", One("", R"("image": "nope.png", "width": 64, "height": 32)"), "nope.png"},
        AtlasErrorCase{"BadImage", One("", R"("image": "bad.png", "width": 64, "height": 32)"), "bad.png\": not a PNG"},
        AtlasErrorCase{"SizeMismatch", One("", R"("image": "ui.png", "width": 64, "height": 64)"), "is 64x32"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Atlas, DuplicateAcrossAtlasesNamesBothFilesAndKeepsTheFirst) {
    WritePng("ui.png", 64, 32);
    Write("first.json", kAtlas);
    // The valid new sprite comes before the clashing one, so a loader that registered sprites as
    // it read them would leave "solo" behind.
    Write("second.json",
          One(R"({"name": "solo", "x": 0, "y": 0, "w": 4, "h": 4}, {"name": "icon", "x": 0, "y": 0, "w": 4, "h": 4})"));
    TextureStore textures;
    SpriteRegistry sprites;
    ASSERT_TRUE(LoadAtlasFile(Path("first.json"), textures, sprites));
    LogCapture log;
    auto second = LoadAtlasFile(Path("second.json"), textures, sprites);
    ASSERT_FALSE(second);
    EXPECT_NE(second.error.find(Path("first.json")), std::string::npos) << second.error;
    EXPECT_NE(second.error.find(Path("second.json")), std::string::npos) << second.error;
    EXPECT_NE(second.error.find("\"icon\""), std::string::npos);
    EXPECT_FALSE(sprites.Contains("solo"));  // all or nothing
    EXPECT_EQ(sprites.Find("icon")->atlas, Path("first.json"));
    // The two sprites are those of the first atlas.
    EXPECT_EQ(sprites.Count(), 2u);
}

// With no "image" field, ui.json finds ui.png beside it. An empty sprite list is accepted.
TEST_F(Atlas, ImageDefaultsToTheJsonBaseName) {
    WritePng("ui.png", 64, 32);
    Write("ui.json", R"({"width": 64, "height": 32, "sprites": []})");
    TextureStore textures;
    SpriteRegistry sprites;
    auto info = LoadAtlasFile(Path("ui.json"), textures, sprites);
    ASSERT_TRUE(info) << info.error;
    EXPECT_EQ(textures.Get(info->texture)->width, 64);
}

TEST(SpriteRegistry, RejectsDuplicateNames) {
    SpriteRegistry reg;
    // Add reports success with an empty string and failure with the error text, so the result must
    // not be read as a boolean-like success flag.
    EXPECT_EQ(reg.Add({.name = "a", .atlas = "one.json"}), "");
    LogCapture log;
    std::string err = reg.Add({.name = "a", .atlas = "two.json"});
    EXPECT_EQ(err, "atlas \"two.json\": sprite \"a\" is already defined in \"one.json\"");
    EXPECT_TRUE(log.Contains(err));
    // The rejected entry must not overwrite the first, and looking up a name that was never added
    // gives null.
    EXPECT_EQ(reg.Find("a")->atlas, "one.json");
    EXPECT_EQ(reg.Find("b"), nullptr);
}

}  // namespace
}  // namespace grooble

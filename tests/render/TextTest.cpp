/*
 * Exercises the text path stage by stage: bytes are decoded to code points, a font is loaded,
 * lines are measured and broken, then placed in a rectangle, turned into glyph quads and finally
 * rasterised. Tests that need a font derive from one fixture, which loads it once per suite and
 * shares it through a static pointer, so glyphs cached by one test are still there for the next.
 * Expected widths come from the measuring function itself and not from fixed pixel numbers, which
 * keeps the breaking and placing tests independent of exact glyph sizes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Utf8.h"

namespace grooble {
namespace {

// Must exist on the machine running the tests: the fixture loads it, and the truncation test reads
// its raw bytes.
constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// ---- UTF-8 ----

struct Utf8Case {
    // Becomes the suffix of the generated test's name, so it must be unique in the list and hold
    // only letters, digits or underscores.
    const char* name;
    // Built from a plain literal, which ends at the first zero byte, so a case cannot contain one.
    std::string bytes;
    std::u32string expected;
};
class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

// Pointer and length come from two separate decodes; both temporaries live until the full
// expression ends, so the pointer is still valid when the string copies from it.
TEST_P(Utf8, Decodes) {
    EXPECT_EQ(std::u32string(DecodeUtf8(GetParam().bytes).data(), DecodeUtf8(GetParam().bytes).size()),
              GetParam().expected);
}

// The malformed cases pin down one U+FFFD for each rejected byte, not one per broken sequence: the
// surrogate ED A0 80 gives three and the cut-off E2 82 gives two. After a bad lead byte decoding
// resumes at the very next byte, so the "(" following E2 survives. In the last case the literal is
// split because "\xFFa" would be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8,
                         ::testing::Values(Utf8Case{"Empty", "", U""}, Utf8Case{"Ascii", "Ab 1", U"Ab 1"},
                                           Utf8Case{"TwoBytes", "\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
                                           Utf8Case{"ThreeBytes", "\xE2\x82\xAC", U"\u20AC"},
                                           Utf8Case{"FourBytes", "\xF0\x9F\x98\x80!", U"\U0001F600!"},
                                           Utf8Case{"StrayContinuation", "a\x80z", U"a\uFFFDz"},
                                           Utf8Case{"Overlong", "\xC0\x80", U"\uFFFD\uFFFD"},
                                           Utf8Case{"TruncatedAtEnd", "a\xE2\x82", U"a\uFFFD\uFFFD"},
                                           Utf8Case{"BrokenBeforeAscii", "\xE2(x", U"\uFFFD(x"},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"InvalidLead",
                                                    "\xFF"
                                                    "a",
                                                    U"\uFFFDa"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- fonts ----

TEST(FontLoad, ErrorsNameTheFile) {
    // Has to exist before the first load, since the count at the end covers all three failures:
    // missing, garbage and truncated.
    LogCapture log;
    auto missing = Font::LoadFile("/nonexistent/x.ttf");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error, "font \"/nonexistent/x.ttf\": cannot open file");
    auto garbage = Font::LoadMemory({'n', 'o', 'p', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0}, "junk.ttf");
    EXPECT_FALSE(garbage);
    EXPECT_NE(garbage.error.find("junk.ttf"), std::string::npos);
    std::ifstream in(kSans, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration; the empty
    // braces are the end-of-stream iterator. An unreadable file leaves the vector empty, and the
    // size check below stops the test there.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 1000u);
    bytes.resize(bytes.size() / 2);  // tables point past the end
    auto truncated = Font::LoadMemory(std::move(bytes), "half.ttf");
    EXPECT_FALSE(truncated);
    EXPECT_EQ(log.Errors().size(), 3u);
}

class Text : public ::testing::Test {
protected:
    // Runs once for each suite, including the parameterised ones that inherit it, so each of them
    // loads its own font. Ownership moves from the load result to the raw static pointer, and the
    // matching teardown deletes it.
    static void SetUpTestSuite() {
        auto f = Font::LoadFile(kSans);
        ASSERT_TRUE(f) << f.error;
        font_ = std::move(*f).release();
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    float W(std::string_view s) const { return MeasureLine(*font_, s, 20); }
    // Turns the half-open byte ranges from BreakLines back into strings that tests can compare. It
    // measures at the same size 20 as W, so limits computed with W apply directly.
    std::vector<std::string> Break(std::string_view text, float width) const {
        std::vector<TextLine> lines;
        BreakLines(*font_, text, 20, width, lines);
        std::vector<std::string> out;
        for (const TextLine& l : lines) {
            out.emplace_back(text.substr(l.begin, l.end - l.begin));
            // The stored width must be that of the kept text alone; counting a dropped space would
            // shift centred and right-aligned lines.
            EXPECT_FLOAT_EQ(l.width, W(out.back()));
        }
        return out;
    }
    static Font* font_;
};
Font* Text::font_ = nullptr;

TEST_F(Text, MeasuresWithKerningAndLines) {
    EXPECT_EQ(W(""), 0);
    EXPECT_FLOAT_EQ(W("AV"), font_->Advance('A', 20) + font_->Kerning('A', 'V', 20) + font_->Advance('V', 20));
    EXPECT_LT(font_->Kerning('A', 'V', 20), 0);  // DejaVu kerns this pair
    EXPECT_GT(W("WWW"), W("iii"));
    EXPECT_FLOAT_EQ(W("a\tb"), W("a    b"));  // a tab is four spaces
    EXPECT_FLOAT_EQ(W("a\x01"
                      "b"),
                    W("ab"));  // other controls take no room (and draw nothing)
    // The final newline opens a third, empty line: the height is three lines, while the width is
    // that of the widest one.
    Vec2 size = MeasureText(*font_, "ab\nabcd\n", 20);
    EXPECT_FLOAT_EQ(size.x, W("abcd"));
    EXPECT_FLOAT_EQ(size.y, 3 * LineHeight(*font_, 20));
    FontMetrics m = font_->Metrics(20);
    EXPECT_GT(m.ascent, 14);
    // Descent is a positive distance, not a negative offset from the baseline.
    EXPECT_GT(m.descent, 3);
    EXPECT_TRUE(font_->HasGlyph(U'\u00E9'));
    EXPECT_FALSE(font_->HasGlyph(U'\U0010FFFD'));
}

TEST_F(Text, BreaksAtSpacesNewlinesAndInsideLongWords) {
    using L = std::vector<std::string>;
    // Empty text still yields one empty line, and a width of 0 turns wrapping off so that only
    // newlines break.
    EXPECT_EQ(Break("", 100), L{""});
    EXPECT_EQ(Break("one\ntwo\n", 0), (L{"one", "two", ""}));
    EXPECT_EQ(Break("hello world foo", 0), L{"hello world foo"});
    // The half pixel of slack keeps rounding in the width sum from rejecting a line that fits
    // exactly.
    float fits = W("hello world") + 0.5f;
    EXPECT_EQ(Break("hello world foo", fits), (L{"hello world", "foo"}));
    // Wide enough for either word but not for both, which forces the break into the run of spaces.
    float word = std::max(W("hello"), W("world")) + 1;
    EXPECT_EQ(Break("hello   world", word), (L{"hello", "world"}));  // the space run is dropped
    EXPECT_EQ(Break("a\nhello world", word), (L{"a", "hello", "world"}));
    // With no space to break at, the word is cut between characters. Chunk lengths vary with the
    // letter widths, so the checks are that each chunk fits, none is empty and joining them
    // restores the word.
    auto chunks = Break("abcdefghijklmnop", W("abcd") + 0.5f);
    ASSERT_GT(chunks.size(), 3u);
    std::string joined;
    for (const auto& c : chunks) {
        EXPECT_LE(W(c), W("abcd") + 0.5f);
        EXPECT_FALSE(c.empty());
        joined += c;
    }
    EXPECT_EQ(joined, "abcdefghijklmnop");
    // A line never breaks in the middle of a multi-byte character.
    for (const auto& c : Break("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", W("\xC3\xA9") + 1)) EXPECT_EQ(c, "\xC3\xA9");
}

// A saved file's place: the path breaks after a separator, never inside a folder's or the
// file's name, and a space still wins where there is one.
struct PathBreakCase {
    const char* name;
    const char* text;
    const char* widest;  // the longest line that must fit
    std::vector<std::string> lines;
};
class PathBreak : public Text, public ::testing::WithParamInterface<PathBreakCase> {};

TEST_P(PathBreak, BreaksAfterSeparators) {
    const PathBreakCase& c = GetParam();
    EXPECT_EQ(Break(c.text, W(c.widest) + 0.5f), c.lines);
}
// A separator stays at the end of its line, whereas a space at the break is dropped. In the last
// case both "/tmp/" and the space after "a" are possible breaks within the limit, and the later
// one is taken.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathBreak,
    ::testing::Values(PathBreakCase{"Unix",
                                    "Saved: /home/ann/Music/Grooble-SunnyPark.wav",
                                    "Saved: /home/ann/Music/",
                                    {"Saved: /home/ann/Music/", "Grooble-SunnyPark.wav"}},
                      PathBreakCase{"Windows",
                                    "C:\\Users\\ann\\Music\\Grooble-Take.wav",
                                    "C:\\Users\\ann\\Music\\",
                                    {"C:\\Users\\ann\\Music\\", "Grooble-Take.wav"}},
                      PathBreakCase{
                          "SpaceAfterTheLastSeparator", "Saved: /tmp/a b", "Saved: /tmp/a", {"Saved: /tmp/a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AlignCase {
    TextAlignH h;
    TextAlignV v;
    float fx, fy;  // fraction of the free space to the left / above
};
class Align : public Text, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Align, PlacesTheBlockInsideTheRect) {
    const AlignCase& c = GetParam();
    TextStyle style{.pixelSize = 20, .alignH = c.h, .alignV = c.v};
    Rect rect{100, 50, 300, 200};
    std::vector<TextLine> lines;
    // Width 0 leaves the newline as the only break, giving the two lines the asserts expect.
    BreakLines(*font_, "short\nmuch longer line", 20, 0, lines);
    std::vector<PlacedLine> placed;
    PlaceLines(*font_, lines, rect, style, placed);
    ASSERT_EQ(placed.size(), 2u);
    float lh = LineHeight(*font_, 20);
    float top = rect.y + (rect.height - 2 * lh) * c.fy;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(placed[i].baseline.x, rect.x + (rect.width - lines[i].width) * c.fx, 0.5f) << i;
        EXPECT_NEAR(placed[i].baseline.y, top + lh * float(i) + font_->Metrics(20).ascent, 0.5f) << i;
        EXPECT_EQ(placed[i].baseline.x, std::round(placed[i].baseline.x));  // whole pixels: crisp glyphs
    }
}

INSTANTIATE_TEST_SUITE_P(Anchors, Align,
                         ::testing::Values(AlignCase{TextAlignH::Left, TextAlignV::Top, 0, 0},
                                           AlignCase{TextAlignH::Center, TextAlignV::Middle, 0.5f, 0.5f},
                                           AlignCase{TextAlignH::Right, TextAlignV::Bottom, 1, 1},
                                           AlignCase{TextAlignH::Right, TextAlignV::Top, 1, 0},
                                           AlignCase{TextAlignH::Left, TextAlignV::Bottom, 0, 1}));

TEST_F(Text, DrawsGlyphQuadsInsideTheRectAndSurvivesAtlasGrowth) {
    TextureStore textures;
    DrawList list;
    Rect rect{10, 10, 200, 60};
    TextStyle style{
        .pixelSize = 24, .color = Color::Rgb8(255, 0, 0), .alignH = TextAlignH::Center, .alignV = TextAlignV::Middle};
    DrawText(list, textures, *font_, "Hi there", rect, style);
    // A single command means all the glyphs were batched on one texture.
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.indices.size(), 7u * 6u);  // one quad per visible glyph; the space draws nothing
    DrawList controls;
    DrawText(controls, textures, *font_, "\x01\t\x7F", rect, style);
    EXPECT_TRUE(controls.indices.empty());
    for (const DrawVertex& v : list.vertices) {
        EXPECT_GE(v.pos.x, rect.x);
        EXPECT_LE(v.pos.x, rect.xMax());
        EXPECT_GE(v.pos.y, rect.y);
        EXPECT_LE(v.pos.y, rect.yMax());
        EXPECT_EQ(v.color, PackPremultiplied(style.color));
    }
    Frame frame(220, 80);
    Rasterizer r;
    r.Render(list, textures, frame, 0);
    EXPECT_EQ(r.stats().rects, 7u);
    int red = 0;
    for (Rgba8 p : frame.pixels()) {
        // Red is the lowest byte, so shifting by 8 and masking 16 bits leaves green and blue; the
        // top byte, alpha, may vary at glyph edges.
        EXPECT_EQ((p >> 8) & 0xFFFF, 0u);  // only red, premultiplied
        red += (p & 255) == 255;
    }
    EXPECT_GT(red, 100);

    // Many new glyphs at a large size grow the atlas mid-text; every glyph must still sample its own texels.
    std::string many;
    for (char32_t c = 0x21; c < 0x17F; ++c) {
        if (c >= 0x7F && c < 0xA1) continue;
        char buf[4];
        if (c < 0x80) many += char(c);
        else {
            // Two-byte encoding, enough for this range: U+00E9 becomes 0xC0 | 3 = C3 and 0x80 |
            // 0x29 = A9.
            buf[0] = char(0xC0 | (c >> 6));
            buf[1] = char(0x80 | (c & 0x3F));
            many.append(buf, 2);
        }
    }
    // Read here rather than assumed, because earlier tests and the draw above may already have
    // changed the shared font's atlas.
    uint32_t before = font_->AtlasGeneration();
    DrawList big;
    DrawText(big, textures, *font_, many, {0, 0, 4000, 4000}, {.pixelSize = 90});
    EXPECT_GT(font_->AtlasGeneration(), before);
    const Texture* atlas = textures.Get(big.commands[0].texture);
    // Four vertices make a quad, and the first and third are opposite corners. UVs are fractions
    // of the atlas, so they depend on its size: a 40-pixel glyph spans 40/512 of a 512-wide atlas,
    // and if that fraction were kept after growth to 1024 it would cover 80 texels.
    for (size_t q = 0; q < big.vertices.size(); q += 4) {
        const DrawVertex& tl = big.vertices[q];
        const DrawVertex& br = big.vertices[q + 2];
        // UV extent matches the quad's pixel size under the atlas's final size.
        EXPECT_NEAR((br.uv.x - tl.uv.x) * float(atlas->width), br.pos.x - tl.pos.x, 0.01f);
        EXPECT_NEAR((br.uv.y - tl.uv.y) * float(atlas->height), br.pos.y - tl.pos.y, 0.01f);
    }
}

}  // namespace
}  // namespace grooble

// The shortest number text and the toolchain's to_chars / from_chars stand-ins: the texts a
// reader expects for the values that trip printf up, and the portable versions (the web
// build's) held to the standard library's results.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/NumberText.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"

using namespace grooble;

namespace {

// Formats through the portable writer. The 64 bytes are ample: the longest shortest form of a
// double, such as -1.7976931348623157e+308, takes 24 characters.
template <class F>
std::string PortableText(F v) {
    char buf[64];
    const std::to_chars_result r = portable::ToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    // ToChars reports where it stopped in r.ptr and the buffer starts uninitialised, so the string
    // is cut at that pointer and not at a terminating zero.
    return std::string(buf, r.ptr);
}

// The reference result. Taking the same type F as PortableText matters: a float widened to double
// would get the digits of the double, 0.10000000149011612 instead of 0.1.
template <class F>
std::string StdText(F v) {
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

struct TextCase {
    const char* name;
    double value;
    bool asFloat;  // formatted as a float (its own shortest digits) rather than a double
    const char* text;
};
class ShortestNumberText : public ::testing::TestWithParam<TextCase> {};

// Holds both entry points, ShortestText and the portable writer, to a fixed text rather than to
// each other, so an error shared by the two still shows.
TEST_P(ShortestNumberText, IsTheShortestThatReadsBackOnEveryToolchain) {
    const TextCase& c = GetParam();
    if (c.asFloat) {
        // Narrowing picks the float nearest to the listed double, and the expected text is the
        // shortest that identifies that float. FloatMax therefore ends in 3.4028235e+38 although
        // the table gives more digits.
        const float f = float(c.value);
        EXPECT_EQ(ShortestText(f), c.text);
        EXPECT_EQ(PortableText(f), c.text);
    } else {
        EXPECT_EQ(ShortestText(c.value), c.text);
        EXPECT_EQ(PortableText(c.value), c.text);
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, ShortestNumberText,
    ::testing::Values(TextCase{"Ten", 10, false, "10"},  // "%.1g" writes 1e+01
                      TextCase{"TenFloat", 10, true, "10"}, TextCase{"Hundred", 100, false, "100"},
                      TextCase{"Whole", 123456, true, "123456"}, TextCase{"Million", 1e6, false, "1e+06"},
                      TextCase{"Tenth", 0.1, false, "0.1"}, TextCase{"TenthFloat", 0.1, true, "0.1"},
                      TextCase{"SumOfTenths", 0.1 + 0.2, false, "0.30000000000000004"},
                      TextCase{"SevenAndHalf", 7.5, true, "7.5"}, TextCase{"Small", 1e-7, false, "1e-07"},
                      TextCase{"SmallFloat", 1e-7, true, "1e-07"},
                      TextCase{"TenThousandth", 1e-4, false, "1e-04"},  // one shorter than 0.0001
                      TextCase{"Revenue", 0.0125, false, "0.0125"}, TextCase{"BigWhole", 1e20, false, "1e+20"},
                      TextCase{"BigWholeFloat", 1e20, true, "1e+20"}, TextCase{"Big", 1e21, false, "1e+21"},
                      // 22 characters either way: the plain form, with the exact digits of the double
                      TextCase{"TieGoesPlain", 1.2345678901234567e21, false, "1234567890123456774144"},
                      TextCase{"FloatMax", 3.4028234663852886e38, true, "3.4028235e+38"},
                      TextCase{"DoubleMax", std::numeric_limits<double>::max(), false, "1.7976931348623157e+308"},
                      TextCase{"Denormal", 5e-324, false, "5e-324"}, TextCase{"Zero", 0, false, "0"},
                      TextCase{"NegativeZero", -0.0, false, "-0"}, TextCase{"NegativeZeroFloat", -0.0, true, "-0"},
                      TextCase{"Negative", -2.5, false, "-2.5"}, TextCase{"Infinity", kInf, false, "inf"},
                      TextCase{"NegativeInfinity", -kInf, true, "-inf"}),
    [](const auto& info) { return std::string(info.param.name); });

// Random bit patterns reach exponents from the whole range, tiny and huge alike, where random
// values from an interval would cluster. A failure prints the bits, which name the value exactly.
TEST(PortableToChars, MatchesTheStandardLibraryOnRandomBits) {
    // A fixed seed starts each run from the same generator state.
    Random random(7);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t bits = random.NextU32();
        float f;
        // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a
        // pointer cast would.
        std::memcpy(&f, &bits, sizeof f);
        // Patterns with all exponent bits set are infinities or NaNs and are passed over; the rest
        // are compared.
        if (std::isfinite(f)) {
            ASSERT_EQ(PortableText(f), StdText(f)) << bits;
        }
        const uint64_t bits64 = (uint64_t(random.NextU32()) << 32) | random.NextU32();
        double d;
        std::memcpy(&d, &bits64, sizeof d);
        if (std::isfinite(d)) {
            ASSERT_EQ(PortableText(d), StdText(d)) << bits64;
        }
    }
}

TEST(PortableToChars, ReportsABufferTooSmall) {
    char buf[4];
    // 0.125 needs five characters and the buffer holds four, while 0.5 needs three. The pair
    // checks both sides of the limit.
    EXPECT_EQ(portable::ToChars(buf, buf + sizeof buf, 0.125).ec, std::errc::value_too_large);
    EXPECT_EQ(portable::ToChars(buf, buf + sizeof buf, 0.5).ec, std::errc());
}

struct ReadCase {
    const char* text;
};
class PortableFromChars : public ::testing::TestWithParam<ReadCase> {};

// The same value, the same end and the same error as std::from_chars.
TEST_P(PortableFromChars, ReadsAsTheStandardLibraryDoes) {
    // The length comes from the string, so the empty case becomes a valid range with first equal
    // to last.
    const std::string text = GetParam().text;
    const char* first = text.data();
    const char* last = first + text.size();
    // Both start from the same 42, so when parsing fails without storing a value, the portable
    // version must leave its output untouched too.
    double mine = 42, theirs = 42;
    const std::from_chars_result a = portable::FromChars(first, last, mine);
    const std::from_chars_result b = std::from_chars(first, last, theirs);
    EXPECT_EQ(a.ec, b.ec) << text;
    // Offsets show how much was consumed: "12abc" stops at 2, "1e5x" at 3, and "0x10" at 1,
    // because only the leading zero is a decimal number.
    EXPECT_EQ(a.ptr - first, b.ptr - first) << text;
    // NaN compares unequal even to itself, so it needs a test of its own.
    if (std::isnan(theirs)) EXPECT_TRUE(std::isnan(mine)) << text;
    else EXPECT_EQ(mine, theirs) << text;
    // -0 equals 0 in the comparison above; only the sign bit tells them apart.
    EXPECT_EQ(std::signbit(mine), std::signbit(theirs)) << text;
}

INSTANTIATE_TEST_SUITE_P(Texts, PortableFromChars,
                         ::testing::Values(ReadCase{"1.5"}, ReadCase{"-0"}, ReadCase{"0.30000000000000004"},
                                           ReadCase{"1e-05"}, ReadCase{"1E5"}, ReadCase{"12abc"}, ReadCase{"1e5x"},
                                           ReadCase{""}, ReadCase{"-"}, ReadCase{"."}, ReadCase{"+1"}, ReadCase{" 1"},
                                           ReadCase{"0x10"}, ReadCase{"-0x1p3"}, ReadCase{"1e400"}, ReadCase{"-1e400"},
                                           ReadCase{"inf"}, ReadCase{"-infinity"}, ReadCase{"nan"}, ReadCase{".5"},
                                           ReadCase{"5."}));

}  // namespace

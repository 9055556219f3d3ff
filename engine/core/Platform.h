// The toolchain's gaps, filled in one place, so code above the engine never asks which
// compiler built it. Emscripten's libc++ (Clang 14, Debian's Emscripten 3.1.6) has no
// floating-point std::to_chars / std::from_chars: ToChars and FromChars are the std calls
// where the library has them and the printf / strtod versions below where it does not. Both
// versions are compiled everywhere, so native tests hold the portable ones to the std results.
// Header-only; any thread.
#pragma once
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(__EMSCRIPTEN__)
#define GROOBLE_FLOAT_CHARCONV 0
#else
#define GROOBLE_FLOAT_CHARCONV 1
#endif

namespace grooble {
namespace portable {

// What std::to_chars(first, last, v) writes: the shorter of the shortest round-trip fixed and
// scientific forms, fixed on a tie. printf and strtod are locale-free ("C") in every build.
template <class F>
std::to_chars_result ToChars(char* first, char* last, F v) {
    if (std::isnan(v)) {
        const char* text = std::signbit(v) ? "-nan" : "nan";
        const size_t n = std::strlen(text);
        if (size_t(last - first) < n) return {last, std::errc::value_too_large};
        std::memcpy(first, text, n);
        return {first + n, std::errc()};
    }
    char buf[512];  // the plain form of the largest double has 309 digits
    auto readsBack = [&] { return F(std::strtod(buf, nullptr)) == v; };
    std::string sci;
    for (int p = 0; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p, double(v));
        if (readsBack()) {
            sci = buf;
            break;
        }
    }
    std::string fixed;  // a plain form longer than 24 characters never wins: 60 decimals is plenty
    for (int d = 0; d <= 60; ++d) {
        std::snprintf(buf, sizeof buf, "%.*f", d, double(v));
        if (readsBack()) {
            fixed = buf;
            break;
        }
    }
    const std::string& text = fixed.empty() || (!sci.empty() && sci.size() < fixed.size()) ? sci : fixed;
    if (size_t(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// What std::from_chars(first, last, v) reads (the general format): no leading blank or "+",
// no hexadecimal; out of range leaves `v` as it was.
inline std::from_chars_result FromChars(const char* first, const char* last, double& v) {
    const std::string text(first, last);
    const char* s = text.c_str();
    if (text.empty() || std::isspace(static_cast<unsigned char>(s[0])) || s[0] == '+')
        return {first, std::errc::invalid_argument};
    const size_t sign = s[0] == '-' ? 1 : 0;
    if (text.compare(sign, 2, "0x") == 0 || text.compare(sign, 2, "0X") == 0) {
        v = sign ? -0.0 : 0.0;  // "0x1p3" reads as the 0 before the x, as std does
        return {first + sign + 1, std::errc()};
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(s, &end);
    if (end == s) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - s), std::errc::result_out_of_range};
    v = value;
    return {first + (end - s), std::errc()};
}

}  // namespace portable

template <class F>
std::to_chars_result ToChars(char* first, char* last, F v) {
    static_assert(std::is_same_v<F, float> || std::is_same_v<F, double>);
#if GROOBLE_FLOAT_CHARCONV
    return std::to_chars(first, last, v);
#else
    return portable::ToChars(first, last, v);
#endif
}

inline std::from_chars_result FromChars(const char* first, const char* last, double& v) {
#if GROOBLE_FLOAT_CHARCONV
    return std::from_chars(first, last, v);
#else
    return portable::FromChars(first, last, v);
#endif
}

}  // namespace grooble

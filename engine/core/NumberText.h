// The shortest text that reads back as the same number: "10" (never "1e+01"), "0.1", "7.5",
// "1e-07", "1e+21", "-0"; the fewer characters of the plain and the scientific form, plain on
// a tie (what std::to_chars writes, on every toolchain). Infinities are "inf" / "-inf", NaN
// "nan". Callers that need JSON add their own rules (a ".0", null for what is not finite).
// Header-only; any thread.
#pragma once
#include <string>

#include "engine/core/Platform.h"

namespace grooble {

template <class F>
std::string ShortestText(F value) {
    char buf[64];
    const std::to_chars_result r = ToChars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace grooble

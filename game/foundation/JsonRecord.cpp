#include "game/foundation/JsonRecord.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace grooble::json_record {

// What std::to_chars(v) writes: the shorter of the shortest round-trip fixed and scientific
// forms, fixed on a tie. Built on printf for libraries without floating-point to_chars.
template <class F>
std::string PortableShortestText(F v) {
    char buf[512];
    auto readsBack = [&] { return F(std::strtod(buf, nullptr)) == v; };
    std::string sci;
    for (int p = 0; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p, double(v));
        if (readsBack()) {
            sci = buf;
            break;
        }
    }
    std::string fixed;
    if (std::fabs(double(v)) < 1e21)
        for (int d = 0; d <= 60; ++d) {
            std::snprintf(buf, sizeof buf, "%.*f", d, double(v));
            if (readsBack()) {
                fixed = buf;
                break;
            }
        }
    if (fixed.empty() || (!sci.empty() && sci.size() < fixed.size())) return sci;
    return fixed;
}
template std::string PortableShortestText<float>(float);
template std::string PortableShortestText<double>(double);

namespace {
template <class F>
std::string ShortestText(F v) {
    if (!std::isfinite(v)) return "null";
#ifdef __EMSCRIPTEN__
    std::string s = PortableShortestText(v);  // Emscripten's libc++ has no floating-point to_chars
#else
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
#endif
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}
}  // namespace

std::string FloatText(float v) { return ShortestText(v); }
std::string DoubleText(double v) { return ShortestText(v); }

void AppendString(std::string& out, const std::string& s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);  // UTF-8 passes through as it is
                }
        }
    }
    out += '"';
}

}  // namespace grooble::json_record

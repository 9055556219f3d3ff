#include "game/foundation/JsonRecord.h"

#include <cstdio>
#include <cstdlib>

namespace grooble::json_record {
namespace {
template <class F>
std::string ShortestText(F v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
#ifdef __EMSCRIPTEN__
    // Emscripten's libc++ has no floating-point to_chars: the shortest %g text that reads back.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(v));
        if (F(std::strtod(buf, nullptr)) == v) break;
    }
    std::string s(buf);
#else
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

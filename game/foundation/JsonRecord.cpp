#include "game/foundation/JsonRecord.h"

#include <cmath>

#include "engine/core/NumberText.h"

namespace grooble::json_record {

namespace {
// JSON numbers: a ".0" keeps a whole number a float for the reader; null for what is not finite.
template <class F>
std::string JsonNumberText(F v) {
    if (!std::isfinite(v)) return "null";
    std::string s = ShortestText(v);
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}
}  // namespace

std::string FloatText(float v) { return JsonNumberText(v); }
std::string DoubleText(double v) { return JsonNumberText(v); }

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

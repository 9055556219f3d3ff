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
    out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace grooble::json_record

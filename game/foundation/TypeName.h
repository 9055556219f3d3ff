// The plain class name of a type (no namespaces), for log texts such as "SoundController == null".
#pragma once
#include <string>
#include <string_view>

namespace grooble {

template <class T>
std::string TypeName() {
    std::string_view f = __PRETTY_FUNCTION__;  // "... TypeName() [with T = ns::Name; ...]"
    auto start = f.find("T = ");
    if (start == std::string_view::npos) return "Unknown";
    start += 4;
    auto end = f.find_first_of(";]", start);
    std::string_view full = f.substr(start, end - start);
    // Drop template arguments' namespaces too: keep what follows the last "::" outside <>.
    int depth = 0;
    size_t cut = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        else if (full[i] == '>') --depth;
        else if (depth == 0 && full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':') cut = i + 2;
    }
    return std::string(full.substr(cut));
}

}  // namespace grooble

// The plain class name of a type (no namespaces), for log texts such as "SoundController == null".
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace grooble {

// "ns::Outer<ns::T>" -> "Outer<T>": what follows the last "::" outside template arguments.
inline std::string PlainTypeName(std::string_view full) {
    int depth = 0;
    size_t cut = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        else if (full[i] == '>') --depth;
        else if (depth == 0 && full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':') cut = i + 2;
    }
    return std::string(full.substr(cut));
}

template <class T>
std::string TypeName() {
    std::string_view f = __PRETTY_FUNCTION__;  // "... TypeName() [with T = ns::Name; ...]"
    auto start = f.find("T = ");
    if (start == std::string_view::npos) return "Unknown";
    start += 4;
    auto end = f.find_first_of(";]", start);
    return PlainTypeName(f.substr(start, end - start));
}

// The same name for an object's dynamic type.
inline std::string TypeNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return PlainTypeName(status == 0 && name ? std::string_view(name.get()) : std::string_view(type.name()));
}

}  // namespace grooble

// The typed field reader of the generator's source parsers (Sources.cpp, MonsterSources.cpp).
// Throws ContentError naming the asset and the field.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tools/contentgen/Sources.h"

namespace grooble::contentgen::source_fields {

// Reads an optional member with a type check; `where` names the asset for messages. An absent
// or null member leaves `out` as it is.
template <typename T>
void Read(const nlohmann::json& obj, const char* field, T& out, const std::string& where) {
    auto it = obj.find(field);
    if (it == obj.end() || it->is_null()) return;
    try {
        out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        throw ContentError(where + ": " + field + ": wrong type (" + it->type_name() + ")");
    }
}

}  // namespace grooble::contentgen::source_fields

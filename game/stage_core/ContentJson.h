// Field readers for the game's JSON content loaders (stage levels, monster steps). A failure
// throws ContentError whose message names the field ("levelItems[2].id: missing"); the loader
// catches it in Guarded and prefixes the asset, so the catalogue's error names file and field.
#pragma once
#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/JsonRead.h"

namespace grooble::content_json {

using nlohmann::json;

// A load failure: the message names the field; the loader prefixes the asset.
struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `where`: the path of `obj` in the file, ending in "." when not empty.
inline const json& Field(const json& obj, const std::string& key, const std::string& where) {
    if (!obj.is_object() || !obj.contains(key)) throw ContentError(where + key + ": missing");
    return obj.at(key);
}
inline std::string Text(const json& obj, const std::string& key, const std::string& where, bool required = true) {
    if (!obj.is_object() || !obj.contains(key) || obj.at(key).is_null()) {
        if (required) throw ContentError(where + key + ": missing");
        return {};
    }
    if (!obj.at(key).is_string()) throw ContentError(where + key + ": not a text");
    return obj.at(key).get<std::string>();
}

// The file at `path` (".json" may be left off), parsed. `unreadable` replaces the catalogue's
// reason when a found file cannot be read; empty keeps the reason.
inline json ReadJson(AssetCatalogue& c, const std::string& path, const std::string& unreadable = {}) {
    const auto file = c.FindFile(path, {"", ".json"});
    if (!file) throw ContentError("no such file");
    std::string why;
    const auto text = c.ReadText(*file, &why);
    if (!text) throw ContentError(unreadable.empty() ? why : unreadable);
    return ParseJsonOrThrow(*text);  // throws "not valid JSON: ..." itself
}

// Runs one parse; any failure becomes the catalogue's error naming the asset.
template <class T, class Fn>
std::unique_ptr<T> Guarded(const char* kind, const std::string& path, std::string& error, Fn&& fn) {
    try {
        return fn();
    } catch (const std::exception& ex) {
        error = std::string(kind) + " " + path + ": " + ex.what();
        return nullptr;
    }
}

}  // namespace grooble::content_json

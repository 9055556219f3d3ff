/*
 * Keeps all settings in one JSON object and merges files and command-line assignments into it by
 * key. The last write wins, so an assignment overrides a file only when it is applied after it.
 * The getters do not convert: a missing key or a value of another type gives the fallback.
 */
#include "engine/services/Settings.h"
#include "engine/core/FileIO.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"

namespace grooble {

bool Settings::LoadFile(const std::string& path) {
    FileRead file = ReadRegularFile(path, kMaxFileBytes);
    if (!file) {
        Log::Error("Settings file " + path + " cannot be read (" + file.error + ")");
        return false;
    }
    return LoadText(file.bytes, path);
}

bool Settings::LoadText(const std::string& text, const std::string& source) {
    JsonText parsed = ParseJsonText(text);
    if (!parsed) {
        Log::Error("Settings file " + source + " is not valid JSON: " + parsed.error);
        return false;
    }
    nlohmann::json& j = parsed.value;
    if (!j.is_object()) {
        Log::Error("Settings file " + source + " is not a JSON object");
        return false;
    }
    // Reached only after the whole text has parsed, so a bad file changes nothing. A nested object
    // replaces the old one whole; its members are not merged.
    for (auto& [k, v] : j.items()) values_[k] = v;
    return true;
}

bool Settings::SetFromArgument(const std::string& assignment) {
    // Splits at the first '=', so "a=b=c" sets "a" to "b=c". An empty value is accepted, an empty
    // key is not.
    auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    std::string key = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    JsonText parsed = ParseJsonText(value);
    // Null, arrays, objects and quoted strings stay the text as given, quotes included.
    if (parsed && (parsed.value.is_number() || parsed.value.is_boolean())) values_[key] = parsed.value;
    else values_[key] = value;
    return true;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_string() ? it->get<std::string>() : fallback;
}

double Settings::GetNumber(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_number() ? it->get<double>() : fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace grooble

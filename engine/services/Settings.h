// The game's settings: ids, keys and addresses of outside services, and host options, read from
// settings.json and overridable on the command line (--set key=value). Never constants in code.
// An engine subsystem (Settings::Of(engine)); main thread only.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Engine.h"

namespace grooble {

class Settings {
public:
    static Settings& Of(Engine& engine) { return engine.RequireSubsystem<Settings>("Settings"); }

    // A settings file is a few kilobytes; anything far larger is not one.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    // Merges a settings file; false (with an error naming the file) when it cannot be read,
    // is not a regular file or is longer than kMaxFileBytes.
    bool LoadFile(const std::string& path);
    bool LoadText(const std::string& text, const std::string& source);
    void Set(const std::string& key, nlohmann::json value) { values_[key] = std::move(value); }
    // "key=value": numbers and true/false are typed, anything else is text.
    bool SetFromArgument(const std::string& assignment);

    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    double GetNumber(const std::string& key, double fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;
    bool Has(const std::string& key) const { return values_.contains(key); }
    const nlohmann::json& values() const { return values_; }

private:
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace grooble

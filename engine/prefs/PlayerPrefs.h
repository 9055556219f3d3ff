// The key-value preference store: integers, floats and texts by key; Save writes everything
// through the backend at once. An engine subsystem (PlayerPrefs::Of(engine)); main thread only.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefsBackend.h"

namespace grooble {

class PlayerPrefs {
public:
    using Value = std::variant<int, float, std::string>;

    explicit PlayerPrefs(std::unique_ptr<IPrefsBackend> backend);
    // The store of this engine; a memory store is made on first use if none was installed.
    static PlayerPrefs& Of(Engine& engine);
    static PlayerPrefs& Install(Engine& engine, std::unique_ptr<IPrefsBackend> backend);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the whole store now; false when the backend failed (the error is logged).
    bool Save();

    const std::map<std::string, Value>& entries() const { return values_; }
    std::string ToJson() const;
    IPrefsBackend& backend() { return *backend_; }

private:
    void LoadFromBackend();
    std::unique_ptr<IPrefsBackend> backend_;
    std::map<std::string, Value> values_;
};

}  // namespace grooble

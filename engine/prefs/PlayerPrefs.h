// The key-value preference store: integers, floats and texts by key; Save writes everything
// through the backend at once. An engine subsystem (PlayerPrefs::Of(engine)); main thread only.
//
// Progress is never lost to a store that could not be read: only a store that does not exist
// starts fresh. One that exists but cannot be read (or whose unparsable text could not be kept
// aside) is left untouched and the store is read-only for the run. The game tells the player
// through TakeNotice(), once when the store turns read-only and once each time saving starts
// failing (a full disk, a read-only folder); every save still tries again.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefsBackend.h"

namespace grooble {

class PlayerPrefs {
public:
    using Value = std::variant<int, float, std::string>;
    enum class Status {
        Ok,          // loaded (or fresh) and the last save, if any, worked
        ReadOnly,    // the stored data could not be read: nothing is written this run
        SaveFailing  // the last save failed; the next one tries again
    };
    // What the game shows the player when progress cannot be saved.
    static constexpr const char* kCannotSaveNotice = "Progress can't be saved on this device right now.";

    explicit PlayerPrefs(std::unique_ptr<IPrefsBackend> backend);
    // The store of this engine, which its setup installed.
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
    // Writes the whole store now; false when the backend failed (the error is logged) or the
    // store is read-only (logged once, when it became so).
    bool Save();

    Status status() const { return status_; }
    // Why the store is read-only or the last save failed (empty when Ok).
    const std::string& statusReason() const { return statusReason_; }
    // True once per problem the player has not been told about yet; clears it.
    bool TakeNotice() { return std::exchange(noticePending_, false); }
    bool noticePending() const { return noticePending_; }
    // Something else about the stored data the player should hear once (a record that could
    // only be read in part); the game shows these like the notice above.
    void Tell(std::string message) { messages_.push_back(std::move(message)); }
    std::vector<std::string> TakeMessages() { return std::exchange(messages_, {}); }

    const std::map<std::string, Value>& entries() const { return values_; }
    std::string ToJson() const;
    IPrefsBackend& backend() { return *backend_; }

private:
    void LoadFromBackend();
    void Problem(Status status, std::string reason);
    std::unique_ptr<IPrefsBackend> backend_;
    std::map<std::string, Value> values_;
    Status status_ = Status::Ok;
    std::string statusReason_;
    bool noticePending_ = false;
    std::vector<std::string> messages_;
};

}  // namespace grooble

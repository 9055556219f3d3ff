// The preference store on the web: the whole store as one JSON string in localStorage under
// "grooble.prefs", written on every save. A full quota or a blocked storage (private mode) is
// caught and logged, and Save reports the failure; a storage that cannot be read is reported
// as Unreadable, so the store stays read-only instead of replacing what it could not see.
// Owned by the web platform; main thread.
#pragma once
#include <string>

#include "engine/prefs/PrefsBackend.h"

namespace grooble::web {

class LocalStoragePrefsBackend final : public IPrefsBackend {
public:
    explicit LocalStoragePrefsBackend(std::string key = "grooble.prefs") : key_(std::move(key)) {}
    PrefsLoad Load() override;
    bool Save(const std::string& text) override;
    // Copies the text to "<key>.corrupt-<unix seconds>" and leaves the original in place until
    // the next successful save replaces it; false when the copy could not be written.
    bool QuarantineCorrupt(const std::string& text) override;
    // The "<key>.corrupt-..." name the unreadable store was kept as this run (empty when it read).
    const std::string& keptAside() const { return keptAside_; }

private:
    std::string key_;
    std::string keptAside_;
};

}  // namespace grooble::web

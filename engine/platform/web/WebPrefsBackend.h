// The preference store on the web: the whole store as one JSON string in localStorage under
// "grooble.prefs", written on every save. A full quota or a blocked storage (private mode) is
// caught and logged, and Save reports the failure. Owned by the web platform; main thread.
#pragma once
#include <string>

#include "engine/prefs/PrefsBackend.h"

namespace grooble::web {

class LocalStoragePrefsBackend final : public IPrefsBackend {
public:
    explicit LocalStoragePrefsBackend(std::string key = "grooble.prefs") : key_(std::move(key)) {}
    std::optional<std::string> Load() override;
    bool Save(const std::string& text) override;
    // Copies the text to "<key>.corrupt-<unix seconds>" and leaves the original in place until
    // the next successful save replaces it.
    void QuarantineCorrupt(const std::string& text) override;

private:
    std::string key_;
};

}  // namespace grooble::web

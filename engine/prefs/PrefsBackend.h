// Where the preference store lives: a file (desktop, headless), localStorage (web) or memory
// (tests). The store hands over its whole content as one JSON text. Main thread only.
#pragma once
#include <optional>
#include <string>

namespace grooble {

class IPrefsBackend {
public:
    virtual ~IPrefsBackend() = default;
    // The stored text, or nothing when there is none yet.
    virtual std::optional<std::string> Load() = 0;
    // Writes the whole text durably; false (with an error logged) when it could not.
    virtual bool Save(const std::string& text) = 0;
    // Called when the loaded text cannot be parsed: keep it aside, never overwrite it silently.
    virtual void QuarantineCorrupt(const std::string& text) = 0;
};

class MemoryPrefsBackend final : public IPrefsBackend {
public:
    std::optional<std::string> Load() override { return stored; }
    bool Save(const std::string& text) override {
        stored = text;
        ++saves;
        return true;
    }
    void QuarantineCorrupt(const std::string& text) override { quarantined = text; }

    std::optional<std::string> stored;
    std::optional<std::string> quarantined;
    int saves = 0;
};

// One JSON file written with the safe sequence: temp file in the same folder, write, fsync,
// rename over the old one, fsync the folder. A crash leaves the old or the new file, whole.
class FilePrefsBackend final : public IPrefsBackend {
public:
    explicit FilePrefsBackend(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> Load() override;
    bool Save(const std::string& text) override;
    // Renames the file to "<path>.corrupt-<unix seconds>".
    void QuarantineCorrupt(const std::string& text) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Writes `text` to `path` with the safe sequence above. Shared with other durable writers.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error = nullptr);

}  // namespace grooble

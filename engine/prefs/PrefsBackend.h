// Where the preference store lives: a file (desktop, headless), localStorage (web) or memory
// (tests). The store hands over its whole content as one JSON text. Main thread only.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace grooble {

// What a backend found when asked for the stored text. Only Missing may be started fresh:
// an Unreadable store exists (or may exist) and must not be replaced.
struct PrefsLoad {
    enum class Status { Missing, Loaded, Unreadable };
    Status status = Status::Missing;
    std::string text;   // Loaded
    std::string error;  // Unreadable: why, for the log

    static PrefsLoad Missing() { return {}; }
    static PrefsLoad Loaded(std::string t) { return {Status::Loaded, std::move(t), {}}; }
    static PrefsLoad Unreadable(std::string why) { return {Status::Unreadable, {}, std::move(why)}; }
};

class IPrefsBackend {
public:
    virtual ~IPrefsBackend() = default;
    // The stored text, nothing when there is none yet, or why it could not be read.
    virtual PrefsLoad Load() = 0;
    // Writes the whole text durably; false (with an error logged) when it could not.
    virtual bool Save(const std::string& text) = 0;
    // Called when the loaded text cannot be parsed: keep it aside, never overwrite it silently.
    // False (with an error logged) when it could not be kept aside; the store then stays
    // read-only, since the next save would replace the only copy.
    virtual bool QuarantineCorrupt(const std::string& text) = 0;
};

// For tests: `loadError` / `saveError` make Load / Save fail with that reason.
class MemoryPrefsBackend final : public IPrefsBackend {
public:
    PrefsLoad Load() override {
        if (loadError) return PrefsLoad::Unreadable(*loadError);
        return stored ? PrefsLoad::Loaded(*stored) : PrefsLoad::Missing();
    }
    bool Save(const std::string& text) override;
    bool QuarantineCorrupt(const std::string& text) override {
        if (quarantineFails) return false;
        quarantined = text;
        return true;
    }

    std::optional<std::string> stored;
    std::optional<std::string> quarantined;
    std::optional<std::string> loadError;
    std::optional<std::string> saveError;
    bool quarantineFails = false;
    int saves = 0;
};

// One JSON file written with the safe sequence: temp file in the same folder, write, fsync,
// rename over the old one, fsync the folder. A crash leaves the old or the new file, whole.
// A store that is a symbolic link is read, written and kept aside at the link's target.
// Loading first removes temp files that killed saves left behind ("<path>.tmp-<pid>" of a
// process that is gone) and all but the newest kKeptCorruptCopies copies kept aside.
class FilePrefsBackend final : public IPrefsBackend {
public:
    static constexpr int kKeptCorruptCopies = 3;
    // Far above any real store (10,000 saved monsters are about 8 MB); a longer file, a FIFO or
    // a device is left untouched and the store is read-only for the run.
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;

    explicit FilePrefsBackend(std::string path) : path_(std::move(path)) {}
    // Missing only when the file does not exist (ENOENT); any other failure is Unreadable.
    PrefsLoad Load() override;
    bool Save(const std::string& text) override;
    // Renames the file to "<path>.corrupt-<unix seconds>" ("-<n>" added if that exists).
    bool QuarantineCorrupt(const std::string& text) override;
    const std::string& path() const { return path_; }

private:
    void RemoveLeftovers();
    std::string path_;
};

// `path` with every symbolic link in its last component followed (a dangling link gives where
// it points); `path` itself when it is no link.
std::string FollowLinks(const std::string& path);

// Writes `text` to `path` with the safe sequence above. Shared with other durable writers.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error = nullptr);

}  // namespace grooble

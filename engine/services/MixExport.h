// Where a finished take of the mix goes when the player saves it: a WAV file in a folder (the
// desktop's music folder, a headless run's output folder), or a download and the share sheet
// (the web). The host installs one through Services; without one, saves are kept in memory
// (tests). Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grooble {

struct MixTake {
    std::string baseName;             // "Grooble-SunnyPark-2026-12-25-0312": no folder, no extension
    const int16_t* stereo = nullptr;  // interleaved 16-bit stereo at 48 kHz
    int64_t frames = 0;
};

struct MixSaveResult {
    bool ok = false;
    std::string where;  // for the player: the file's path, or what the browser did with it
    std::string error;  // for the player, when not ok: what went wrong; the take is still there
};

class IMixExport {
public:
    virtual ~IMixExport() = default;
    // A backend with a live encoder of its own (the browser's) follows the take with these.
    virtual void OnTakeStarted() {}
    virtual void OnTakeEnded() {}
    virtual void OnTakeDiscarded() {}
    virtual MixSaveResult Save(const MixTake& take) = 0;
};

// Removes the partial files that killed saves left in `folder`: ".Grooble-<...><extension>.part-<pid>"
// of a process that is gone, and the older pid-less ".Grooble-<...><extension>.part" not written to
// for a minute. Anything else in the player's folder is left alone.
void RemoveStaleParts(const std::string& folder, std::string_view extension);

// Writes "<folder>/<baseName>.wav", making the folder when it is missing. The file is written
// under a temporary name and renamed when complete, so a failed save (disk full, a folder that
// cannot be written) leaves no partial file; an existing file is never replaced ("-2", "-3" ...
// are added to the name). A save killed midway leaves "<folder>/.<baseName>.wav.part-<pid>",
// which the next save removes once that process is gone.
class FolderMixExport final : public IMixExport {
public:
    explicit FolderMixExport(std::string folder) : folder_(std::move(folder)) {}
    MixSaveResult Save(const MixTake& take) override;
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

// Tests: keeps what it was given; `failWith` makes the next saves fail with that text.
class RecordingMixExport final : public IMixExport {
public:
    void OnTakeStarted() override { ++started; }
    void OnTakeEnded() override { ++ended; }
    void OnTakeDiscarded() override { ++discarded; }
    MixSaveResult Save(const MixTake& take) override;

    struct Saved {
        std::string baseName;
        std::vector<int16_t> stereo;
    };
    std::vector<Saved> saved;
    std::string failWith;
    int started = 0, ended = 0, discarded = 0;
};

}  // namespace grooble

/*
 * Saves a take as a WAV file, or as a copy in memory. The folder version checks the take and the
 * folder, picks a free name, has WriteFile put the bytes on the disk under a hidden name, and only
 * then renames. WriteFile reports through its returned text, where empty means success.
 */
#include "engine/services/MixExport.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/audio/WavWriter.h"

namespace grooble {
namespace fs = std::filesystem;

namespace {

static_assert(std::endian::native == std::endian::little, "WAV samples are written as they lie in memory");

constexpr int kChannels = 2;

// Writes the whole file and forces it to the disk; the errno text of the first failure.
std::string WriteFile(const fs::path& path, const MixTake& take) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::strerror(errno);
    const std::vector<uint8_t> h = audio::Wav16Header(take.frames);
    std::string error;
    auto put = [&](const void* data, size_t size, size_t count) {
        // After a failure the later writes do nothing, so the first error is the one kept. A short
        // write with errno at 0 is reported as EIO, because the text for 0 would read like
        // success.
        if (error.empty() && std::fwrite(data, size, count, f) != count) error = std::strerror(errno ? errno : EIO);
    };
    put(h.data(), 1, h.size());
    constexpr int64_t kChunk = 65536;  // samples per write
    // Counts samples, not frames: 40000 frames are 80000 samples, written as 65536 and then 14464.
    for (int64_t at = 0, total = take.frames * kChannels; at < total && error.empty(); at += kChunk)
        put(take.stereo + at, sizeof(int16_t), size_t(std::min(kChunk, total - at)));
    if (error.empty() && std::fflush(f) != 0) error = std::strerror(errno);
    // fsync sees only what has left the stdio buffer, so the flush comes first. EINVAL means this
    // kind of file cannot be synced, which is not a failed save.
    if (error.empty() && ::fsync(fileno(f)) != 0 && errno != EINVAL) error = std::strerror(errno);
    if (std::fclose(f) != 0 && error.empty()) error = std::strerror(errno);
    return error;
}

}  // namespace

MixSaveResult FolderMixExport::Save(const MixTake& take) {
    MixSaveResult r;
    // The base name becomes part of a path, so a slash in it would lead out of the folder.
    if (take.baseName.empty() || take.baseName.find('/') != std::string::npos || take.frames <= 0 || !take.stereo) {
        r.error = "there is nothing to save";
        return r;
    }
    if (folder_.empty()) {
        r.error = "there is no folder to save into (no home folder)";
        return r;
    }
    std::error_code ec;
    const fs::path folder(folder_);
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        r.error = "can't use the folder " + folder_ + ": " + (ec ? ec.message() : "it is not a folder");
        return r;
    }
    fs::path target = folder / (take.baseName + ".wav");
    // With "a.wav" and "a-2.wav" present, a take named "a" is saved as "a-3.wav".
    for (int n = 2; fs::exists(target, ec); ++n) target = folder / (take.baseName + "-" + std::to_string(n) + ".wav");
    // Kept in the target's own folder so that the rename stays within one file system.
    const fs::path part = folder / ("." + take.baseName + ".wav.part");
    if (std::string why = WriteFile(part, take); !why.empty()) {
        fs::remove(part, ec);
        r.error = "can't write " + target.string() + ": " + why;
        return r;
    }
    fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        r.error = "can't write " + target.string() + ": " + ec.message();
        return r;
    }
    r.ok = true;
    r.where = target.string();
    return r;
}

MixSaveResult RecordingMixExport::Save(const MixTake& take) {
    MixSaveResult r;
    if (!failWith.empty()) {
        r.error = failWith;
        return r;
    }
    // Two samples per frame, so the copied range ends at frames * 2.
    saved.push_back({take.baseName, std::vector<int16_t>(take.stereo, take.stereo + take.frames * kChannels)});
    r.ok = true;
    r.where = "memory:" + take.baseName + ".wav";
    return r;
}

}  // namespace grooble

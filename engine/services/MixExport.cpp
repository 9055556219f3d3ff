/*
 * Saves a finished take as a 16-bit WAV file that gets its final name only once all of it is
 * written. A save checks the take, readies the folder, picks a free name, clears leftovers of dead
 * processes, writes a hidden part file and renames it. A step that fails ends the save with the
 * reason in the result's error text. The second exporter copies the samples into memory instead.
 */
#include "engine/services/MixExport.h"

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/audio/WavWriter.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

namespace grooble {
namespace fs = std::filesystem;

namespace {

static_assert(std::endian::native == std::endian::little, "WAV samples are written as they lie in memory");

constexpr int kChannels = 2;

// Writes the whole file and forces it to the disk; the errno text of the first failure.
std::string WriteFile(const fs::path& path, const MixTake& take) {
    std::string why;
    std::FILE* f = OpenOutputFile(path.string(), false, &why);
    // The caller puts its own message with the target path in front, so the text up to the first
    // ": " is dropped; text without that separator is passed on whole.
    if (!f) return why.substr(why.find(": ") == std::string::npos ? 0 : why.find(": ") + 2);
    const std::vector<uint8_t> h = audio::Wav16Header(take.frames);
    std::string error;
    auto put = [&](const void* data, size_t size, size_t count) {
        // After the first failure further calls write nothing, which keeps the earliest reason. An
        // errno of 0 is turned into EIO, because strerror(0) would read as success.
        if (error.empty() && std::fwrite(data, size, count, f) != count) error = std::strerror(errno ? errno : EIO);
    };
    put(h.data(), 1, h.size());
    constexpr int64_t kChunk = 65536;  // samples per write
    // Counts samples, not frames: 48000 frames are 96000 samples, written as 65536 and then 30464.
    for (int64_t at = 0, total = take.frames * kChannels; at < total && error.empty(); at += kChunk)
        put(take.stereo + at, sizeof(int16_t), size_t(std::min(kChunk, total - at)));
    if (error.empty() && std::fflush(f) != 0) error = std::strerror(errno);
    // fsync gives EINVAL for a file that does not support syncing, so that alone does not fail the
    // save.
    if (error.empty() && ::fsync(fileno(f)) != 0 && errno != EINVAL) error = std::strerror(errno);
    if (std::fclose(f) != 0 && error.empty()) error = std::strerror(errno);
    return error;
}

// Our own pid counts as gone: a part file bearing it before this save starts writing is a
// leftover. Only ESRCH proves another process dead; EPERM would mean it exists.
bool ProcessGone(long long pid) { return pid == ::getpid() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH); }

}  // namespace

void RemoveStaleParts(const std::string& folderName, std::string_view extension) {
    const fs::path folder(folderName);
    const std::string suffix = std::string(extension) + ".part";
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(".Grooble-", 0) != 0) continue;
        const size_t mark = name.rfind(suffix);
        if (mark == std::string::npos) continue;
        const std::string tail = name.substr(mark + suffix.size());
        bool stale = false;
        if (tail.empty()) {
            std::error_code timeError;
            const auto written = fs::last_write_time(it->path(), timeError);
            stale = !timeError && now - written > std::chrono::minutes(1);
        } else if (tail.size() > 1 && tail.size() <= 19 && tail[0] == '-' &&
                   tail.find_first_not_of("0123456789", 1) == std::string::npos) {
            // At most 18 digits get here, so stoll cannot overflow. For ".wav", a name ending in
            // ".wav.part-123" leaves the tail "-123" and asks about process 123.
            stale = ProcessGone(std::stoll(tail.substr(1)));
        }
        std::error_code removeError;
        if (stale && fs::remove(it->path(), removeError))
            Log::Info("Removed " + it->path().string() + ", left by a save that did not finish");
    }
}

MixSaveResult FolderMixExport::Save(const MixTake& take) {
    MixSaveResult r;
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
    for (int n = 2; fs::exists(target, ec); ++n) target = folder / (take.baseName + "-" + std::to_string(n) + ".wav");
    // Must come before our part file is created, since the cleanup would take a file with our own
    // pid for a leftover.
    RemoveStaleParts(folder_, ".wav");
    // Lies in the target's folder so that the rename stays within one file system.
    const fs::path part = folder / ("." + take.baseName + ".wav.part-" + std::to_string(::getpid()));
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
    saved.push_back({take.baseName, std::vector<int16_t>(take.stereo, take.stereo + take.frames * kChannels)});
    r.ok = true;
    r.where = "memory:" + take.baseName + ".wav";
    return r;
}

}  // namespace grooble

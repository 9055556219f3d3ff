/*
 * Reads whole files into memory and opens output files, reporting failure through return values.
 * The two plain readers share one stdio loop and give no reason when they fail. The stricter pair
 * works on POSIX descriptors: it opens without blocking, then checks the type with fstat on the
 * open descriptor, so the file checked is the very one read or written.
 */
#include "engine/core/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace grooble {
namespace {
template <class Buffer>
std::optional<Buffer> ReadAll(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    Buffer out;
    char chunk[64 * 1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error, so ferror has to tell them apart before
    // fclose. An empty file yields an empty buffer, while an error drops what was read so far.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return out;
}
}  // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
    return ReadAll<std::vector<uint8_t>>(path);
}
std::optional<std::string> ReadFileText(const std::string& path) { return ReadAll<std::string>(path); }

const char* FileKindName(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

// On success the caller owns the stream and closes it with fclose, which closes the descriptor
// too. `error` may be null and is written on failure alone.
std::FILE* OpenOutputFile(const std::string& path, bool append, std::string* error) {
    auto fail = [&](const std::string& why) -> std::FILE* {
        if (error) *error = path + ": " + why;
        return nullptr;
    };
    // No O_TRUNC yet: a file that turns out not to be ours to write is left as it was.
    int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0), 0644);
    if (fd < 0) {
        if (errno == ELOOP) return fail("a symbolic link; outputs are not written through one");
        // A non-blocking open for writing fails with ENXIO when a FIFO has no reader.
        if (errno == ENXIO) return fail("not a regular file (a FIFO)");
        return fail(std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(std::string("not a regular file (") + FileKindName(st.st_mode) + ")");
    }
    // Emptied here, once the file is known to be regular, because fdopen with "wb" does not
    // truncate.
    if (!append && ::ftruncate(fd, 0) != 0) {
        // close() may overwrite errno, so it is saved first.
        const int saved = errno;
        ::close(fd);
        return fail(std::strerror(saved));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, append ? "ab" : "wb");
    if (!f) {
        const int saved = errno;
        ::close(fd);
        return fail(std::strerror(saved));
    }
    return f;
}

FileRead ReadRegularFile(const std::string& path, size_t maxBytes) {
    FileRead out;
    // Clears the bytes as well, so a read that fails midway never hands back partial contents.
    auto fail = [&](FileRead::Status status, const std::string& why) {
        out.status = status;
        out.bytes.clear();
        out.error = path + ": " + why;
        return out;
    };
    // Non-blocking, so opening a FIFO with no writer returns at once instead of waiting for one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ENOENT ? FileRead::Status::Missing : FileRead::Status::Refused, std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int saved = errno;
        ::close(fd);
        return fail(FileRead::Status::Refused,
                    S_ISREG(st.st_mode) ? std::strerror(saved)
                                        : std::string("not a regular file (") + FileKindName(st.st_mode) + ")");
    }
    const std::string tooLong = "longer than " + std::to_string(maxBytes) + " bytes";
    // Refuses by the reported size before reading anything: with maxBytes 10, a file of 10 bytes
    // passes and one of 11 does not.
    if (uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(FileRead::Status::Refused, tooLong);
    }
    out.bytes.reserve(size_t(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal has failed without data and is simply tried again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            return fail(FileRead::Status::Refused, std::strerror(saved));
        }
        if (n == 0) break;
        if (out.bytes.size() + size_t(n) > maxBytes) {  // it grew while being read
            ::close(fd);
            return fail(FileRead::Status::Refused, tooLong);
        }
        out.bytes.append(chunk, size_t(n));
    }
    ::close(fd);
    return out;
}

}  // namespace grooble

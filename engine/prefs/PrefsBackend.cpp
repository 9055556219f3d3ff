/*
 * Reads and writes the preference text as a file, or in memory for tests. FilePrefsBackend::Save
 * hands the text to WriteFileAtomically, which builds it under a temporary name and renames it
 * into place. Temporary and set-aside names carry a pid or a time, and RemoveLeftovers parses
 * those same names when it cleans up, so the formats must change together. Cleaning runs at the
 * start of a load and again after a corrupt file was moved aside, so the new copy counts towards
 * the limit.
 */
#include "engine/prefs/PrefsBackend.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"

namespace grooble {
namespace {
// Folder part of a path: "prefs.json" gives ".", "/prefs.json" gives "/" and "/a/prefs.json" gives
// "/a".
std::string Dir(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take only part of the data, so the loop moves on by n; after EINTR nothing was
        // written and the same bytes are tried again.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
        return false;
    };
    // Same folder as the target, since rename is atomic only within one file system; the pid keeps
    // two processes from sharing one temporary file.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
    // fsync has to come before the rename, or a power loss could leave the final name pointing at
    // incomplete data.
    if (!WriteAll(fd, text.data(), text.size()) || ::fsync(fd) != 0) {
        // close and unlink may change errno, which fail() still has to report.
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot write");
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace");
    }
    // Makes the rename itself durable. The outcome does not affect the return value, as path
    // already holds the new text.
    int dfd = ::open(Dir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool MemoryPrefsBackend::Save(const std::string& text) {
    if (saveError) {
        Log::Error("Preferences not saved: " + *saveError);
        return false;
    }
    stored = text;
    ++saves;
    return true;
}

PrefsLoad FilePrefsBackend::Load() {
    RemoveLeftovers();
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return PrefsLoad::Missing();
        return PrefsLoad::Unreadable(path_ + ": " + std::strerror(errno));
    }
    struct stat st {};
    // Opening a folder for reading succeeds, so the type is checked before the read loop.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::string why = path_ + (S_ISDIR(st.st_mode) ? ": it is a folder" : ": it is not a regular file");
        ::close(fd);
        return PrefsLoad::Unreadable(why);
    }
    std::string text;
    char chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string why = path_ + ": " + std::strerror(errno);
            ::close(fd);
            return PrefsLoad::Unreadable(why);
        }
        if (n == 0) break;
        text.append(chunk, size_t(n));
    }
    ::close(fd);
    return PrefsLoad::Loaded(std::move(text));
}

bool FilePrefsBackend::Save(const std::string& text) {
    std::string error;
    if (WriteFileAtomically(path_, text, &error)) return true;
    Log::Error("Preferences not saved: " + error);
    return false;
}

bool FilePrefsBackend::QuarantineCorrupt(const std::string&) {
    const std::string stamp = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = stamp;
    struct stat st {};
    // rename would silently replace an existing copy. Numbers start at 2, so a third copy within
    // one second ends in "-3".
    for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n) aside = stamp + "-" + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        Log::Error("Preferences file " + path_ + " could not be read and could not be moved aside (" +
                   std::strerror(errno) + "); it is left untouched and nothing is saved this run");
        return false;
    }
    Log::Error("Preferences file " + path_ + " could not be read; kept it as " + aside + " and started from defaults");
    RemoveLeftovers();
    return true;
}

void FilePrefsBackend::RemoveLeftovers() {
    const std::string dir = Dir(path_);
    const std::string base = path_.substr(path_.find_last_of('/') == std::string::npos ? 0 : path_.find_last_of('/') + 1);
    const std::string tmpPrefix = base + ".tmp-", corruptPrefix = base + ".corrupt-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    struct Copy {
        long long time;
        long long n;
        std::string name;
    };
    std::vector<Copy> copies;
    // Reads at most 18 digits, which fit a long long, so stoll cannot go out of range. end is left
    // at the first character not read, and callers compare it with the name's length to pass over
    // names of another form.
    auto digitsAfter = [](const std::string& s, size_t at, size_t& end) -> std::optional<long long> {
        end = at;
        while (end < s.size() && end - at < 18 && s[end] >= '0' && s[end] <= '9') ++end;
        if (end == at) return std::nullopt;
        return std::stoll(s.substr(at, end - at));
    };
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        size_t end = 0;
        if (name.rfind(tmpPrefix, 0) == 0) {
            // Signal 0 only tests whether the pid exists; EPERM means it does, so that file stays.
            // Our own pid counts as gone because no save of this process is under way here.
            auto pid = digitsAfter(name, tmpPrefix.size(), end);
            if (!pid || end != name.size()) continue;
            // A save of a process that is still running is its own business.
            const bool gone = *pid == ::getpid() || (::kill(pid_t(*pid), 0) != 0 && errno == ESRCH);
            if (gone && ::unlink((dir + "/" + name).c_str()) == 0)
                Log::Info("Removed " + dir + "/" + name + ", left by a save that did not finish");
        } else if (name.rfind(corruptPrefix, 0) == 0) {
            auto time = digitsAfter(name, corruptPrefix.size(), end);
            if (!time) continue;
            // A name without a suffix is the first copy of its second, so it ranks as older than
            // "-2".
            long long n = 1;
            if (end != name.size()) {
                size_t end2 = 0;
                auto suffix = name[end] == '-' ? digitsAfter(name, end + 1, end2) : std::nullopt;
                if (!suffix || end2 != name.size()) continue;
                n = *suffix;
            }
            copies.push_back({*time, n, name});
        }
    }
    ::closedir(d);
    if (copies.size() <= size_t(kKeptCorruptCopies)) return;
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.time != b.time ? a.time > b.time : a.n > b.n;  // newest first
    });
    // With five copies, indexes 3 and 4, the two oldest, are removed.
    for (size_t i = kKeptCorruptCopies; i < copies.size(); ++i)
        if (::unlink((dir + "/" + copies[i].name).c_str()) == 0) Log::Info("Removed the old copy " + dir + "/" + copies[i].name);
}

}  // namespace grooble

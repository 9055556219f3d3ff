/*
 * Stores the preference text in a file so that a crash or a full disk leaves the previous text
 * intact, and keeps unparsable files aside. Load, Save and QuarantineCorrupt first resolve links,
 * so temp files and copies end up beside the real file. Their names carry a process id or a time,
 * which RemoveLeftovers parses to decide what may be deleted; it runs before each load and after a
 * file was moved aside.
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

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

namespace grooble {
namespace {
// Gives a folder that can be opened or joined in each case: "a/b.json" gives "a", "/b.json" gives
// "/", and a bare "b.json" gives ".".
std::string Dir(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take only part of the data, so the loop goes on from where it stopped. A
        // signal that interrupts it before any byte was written is no failure.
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

std::string FollowLinks(const std::string& path) {
    std::string at = path;
    char target[4096];
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit on a chain of links
        struct stat st {};
        // A path that does not exist ends the walk as well, so a dangling link yields its target
        // and a save creates the file there.
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n <= 0) return at;
        const std::string next(target, size_t(n));
        // A relative target counts from the link's own folder: /home/a/p.json pointing to
        // ../s/p.json becomes /home/a/../s/p.json.
        at = next[0] == '/' ? next : Dir(at) + "/" + next;
    }
    return at;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
    // Reads errno when called, so the cleanup before it has to put back the value of the call that
    // failed.
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
        return false;
    };
    // The temp file sits in the same folder because rename cannot replace a file across file
    // systems. The process id keeps two running processes from writing the same temp file.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
    // The data must be on disk before the rename; otherwise a crash could leave the new name on an
    // incomplete file.
    if (!WriteAll(fd, text.data(), text.size()) || ::fsync(fd) != 0) {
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
    // Syncing the folder makes the rename itself survive a power cut. It is best effort: the new
    // text is already in place, so a failure here does not fail the save.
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
    FileRead file = ReadRegularFile(FollowLinks(path_), kMaxFileBytes);
    if (file.status == FileRead::Status::Missing) return PrefsLoad::Missing();
    if (!file) return PrefsLoad::Unreadable(file.error);
    return PrefsLoad::Loaded(std::move(file.bytes));
}

bool FilePrefsBackend::Save(const std::string& text) {
    std::string error;
    // A store that is a link (to a synced folder, say) is replaced where the link points, so
    // the link stays and its target gets the new text.
    if (WriteFileAtomically(FollowLinks(path_), text, &error)) return true;
    Log::Error("Preferences not saved: " + error);
    return false;
}

// Moves the file itself instead of writing the text passed in, so the copy keeps the exact bytes
// on disk.
bool FilePrefsBackend::QuarantineCorrupt(const std::string&) {
    const std::string file = FollowLinks(path_);
    const std::string stamp = file + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = stamp;
    struct stat st {};
    // rename would silently replace an existing copy, so a free name is searched first. Numbering
    // starts at 2 because the plain name counts as copy 1 when copies are sorted.
    for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n) aside = stamp + "-" + std::to_string(n);
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        Log::Error("Preferences file " + path_ + " could not be read and could not be moved aside (" +
                   std::strerror(errno) + "); it is left untouched and nothing is saved this run");
        return false;
    }
    Log::Error("Preferences file " + path_ + " could not be read; kept it as " + aside + " and started from defaults");
    // Runs after the move, so the new copy counts among those kept and the oldest surplus one
    // goes.
    RemoveLeftovers();
    return true;
}

void FilePrefsBackend::RemoveLeftovers() {
    const std::string file = FollowLinks(path_);  // saves and copies aside live beside the real file
    const std::string dir = Dir(file);
    const std::string base = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
    const std::string tmpPrefix = base + ".tmp-", corruptPrefix = base + ".corrupt-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    struct Copy {
        long long time;
        long long n;
        std::string name;
    };
    std::vector<Copy> copies;
    // Reads at most 18 digits, which fit a long long, so stoll cannot throw. `end` tells the
    // caller where the digits stopped; a name with anything unexpected after them is left alone.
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
            auto pid = digitsAfter(name, tmpPrefix.size(), end);
            if (!pid || end != name.size()) continue;
            // A save of a process that is still running is its own business.
            const bool gone = *pid == ::getpid() || (::kill(pid_t(*pid), 0) != 0 && errno == ESRCH);
            if (gone && ::unlink((dir + "/" + name).c_str()) == 0)
                Log::Info("Removed " + dir + "/" + name + ", left by a save that did not finish");
        } else if (name.rfind(corruptPrefix, 0) == 0) {
            auto time = digitsAfter(name, corruptPrefix.size(), end);
            if (!time) continue;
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
        // Within one second the higher number is newer: -3 comes before -2, and both before the
        // plain name with n = 1.
        return a.time != b.time ? a.time > b.time : a.n > b.n;  // newest first
    });
    for (size_t i = kKeptCorruptCopies; i < copies.size(); ++i)
        if (::unlink((dir + "/" + copies[i].name).c_str()) == 0)
            Log::Info("Removed the old copy " + dir + "/" + copies[i].name);
}

}  // namespace grooble

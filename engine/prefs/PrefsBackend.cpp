#include "engine/prefs/PrefsBackend.h"
#include "engine/core/FileIO.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace grooble {
namespace {
std::string Dir(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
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
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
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
    int dfd = ::open(Dir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<std::string> FilePrefsBackend::Load() {
    return ReadFileText(path_);
}

bool FilePrefsBackend::Save(const std::string& text) {
    std::string error;
    if (WriteFileAtomically(path_, text, &error)) return true;
    Log::Error("Preferences not saved: " + error);
    return false;
}

void FilePrefsBackend::QuarantineCorrupt(const std::string&) {
    std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    if (::rename(path_.c_str(), aside.c_str()) == 0)
        Log::Error("Preferences file " + path_ + " could not be read; kept it as " + aside + " and started from defaults");
    else
        Log::Error("Preferences file " + path_ + " could not be read and could not be moved aside: " + std::strerror(errno));
}

}  // namespace grooble

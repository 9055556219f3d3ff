/*
 * Checks the address, starts xdg-open as a child process and returns without waiting for it.
 */
#include "engine/platform/sdl/DesktopUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace grooble::sdl {

std::vector<std::string> DesktopUrlOpener::Argv(const std::string& url) {
    if (!IsOpenableWebAddress(url)) return {};
    return {"xdg-open", url};
}

void DesktopUrlOpener::Open(const std::string& url) {
    const std::vector<std::string> args = Argv(url);
    if (args.empty()) {
        Log::Error("open url: refused \"" + url + "\" (only http and https addresses open)");
        return;
    }
    // The pointers borrow from args, which must stay unchanged until the spawn; posix_spawnp needs
    // the closing null.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (rc != 0) {
        Log::Error("open url: cannot start xdg-open: " + std::string(std::strerror(rc)));
        return;
    }
    Log::Info("open url: " + url);
    // waitpid blocks until the child exits; without it the child would stay a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace grooble::sdl

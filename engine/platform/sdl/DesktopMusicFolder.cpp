/*
 * Finds the music folder by trying its sources in turn. ReadUserDirs parses the settings file and
 * reports whether it held a usable line; UserMusicFolder picks the source and applies the same
 * final checks whichever one the value came from.
 */
#include "engine/platform/sdl/DesktopMusicFolder.h"

#include <cstdlib>
#include <fstream>

namespace grooble::sdl {
namespace {

// The value of a `XDG_MUSIC_DIR="..."` line: quoted, "$HOME/..." or absolute.
bool ReadUserDirs(const std::string& file, const std::string& home, std::string& out) {
    std::ifstream in(file);
    std::string line;
    bool found = false;
    // A missing file ends this loop at once and so counts as not found.
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (line.compare(start, 14, "XDG_MUSIC_DIR=") != 0) continue;
        std::string v = line.substr(start + 14);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.pop_back();
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With home /home/u, $HOME/Music becomes /home/u/Music; 5 is the length of $HOME.
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        else if (v.empty() || v.front() != '/') continue;  // the format allows nothing else
        out = v;
        found = true;  // the last assignment wins, as when the shell sources it
    }
    return found;
}

// Keeps a lone /, so the root folder does not turn into an empty path.
std::string WithoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

std::string UserMusicFolder(const std::function<const char*(const char*)>& env) {
    auto get = [&](const char* name) -> std::string {
        const char* v = env ? env(name) : std::getenv(name);
        return v ? v : "";
    };
    const std::string home = WithoutTrailingSlash(get("HOME"));
    if (home.empty()) return {};
    std::string config = get("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = home + "/.config";
    std::string dir;
    if (!ReadUserDirs(config + "/user-dirs.dirs", home, dir)) dir = get("XDG_MUSIC_DIR");
    // Stripped before the comparison with home, so $HOME/ is also recognised as the home folder
    // itself.
    dir = WithoutTrailingSlash(dir);
    if (dir.empty() || dir.front() != '/' || dir == home) dir = home + "/Music";
    return dir;
}

}  // namespace grooble::sdl

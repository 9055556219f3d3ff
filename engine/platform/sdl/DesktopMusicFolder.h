// The user's music folder on the desktop, as `xdg-user-dir MUSIC` finds it: XDG_MUSIC_DIR in
// "$XDG_CONFIG_HOME/user-dirs.dirs" (default ~/.config/user-dirs.dirs), "$HOME/..." expanded;
// else the XDG_MUSIC_DIR environment variable; else ~/Music. A value that is just $HOME (the
// folder switched off) also gives ~/Music, so takes never land loose in the home folder.
// Empty when there is no home folder. Any thread.
#pragma once
#include <functional>
#include <string>

namespace grooble::sdl {

// `env` reads one environment variable (null when unset); the process environment by default.
std::string UserMusicFolder(const std::function<const char*(const char*)>& env = {});

}  // namespace grooble::sdl

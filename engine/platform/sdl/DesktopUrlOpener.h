// Opens a web address in the desktop's browser with xdg-open, started directly with the address
// as its one argument (posix_spawnp, no shell), so nothing in the address can run as a command.
// Addresses that are not plain http(s) are refused with an error line. The child is reaped on
// a detached thread. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/services/OpenUrl.h"

namespace grooble::sdl {

class DesktopUrlOpener final : public IUrlOpener {
public:
    void Open(const std::string& url) override;
    // The argument list handed to the opener (empty when the address is refused).
    static std::vector<std::string> Argv(const std::string& url);
};

}  // namespace grooble::sdl

// Opening a web address outside the game (store page, privacy page).
#pragma once
#include <string>
#include <vector>

namespace grooble {

// True for an http or https address with no spaces or control characters, so it can be
// handed to a browser or a system opener as one argument (never through a shell).
bool IsOpenableWebAddress(const std::string& url);

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

// Headless: nothing to open on this machine, so the address is logged ("open url: ...").
class LogUrlOpener final : public IUrlOpener {
public:
    void Open(const std::string& url) override;
    std::vector<std::string> opened;
};

class RecordingUrlOpener final : public IUrlOpener {
public:
    void Open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

}  // namespace grooble

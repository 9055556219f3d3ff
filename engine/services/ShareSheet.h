// Handing a short text and a link to the player to pass on: the system share sheet where the
// platform has one, else the clipboard. The web backend uses navigator.share or the
// clipboard, the desktop the SDL clipboard; headless and tests record. Main thread only.
#pragma once
#include <string>
#include <vector>

namespace grooble {

enum class ShareOutcome {
    SheetOpened,  // the system's share sheet took it
    Copied,       // it is on the clipboard
    NotShared,    // neither worked: the caller shows the text so it can be copied by hand
};

class IShareSheet {
public:
    virtual ~IShareSheet() = default;
    // `url` may be empty (no page to link to): then `text` is what is passed on.
    virtual ShareOutcome Share(const std::string& title, const std::string& text, const std::string& url) = 0;
    // The address of the page the game runs in, without its fragment; empty off the web.
    virtual std::string PageAddress() = 0;
    // Puts `text` on the clipboard (a popup's copy button); false when the platform refused.
    virtual bool Copy(const std::string& text) = 0;
};

// Headless: nothing to hand it to, so it is logged ("share: ...") and the game shows it.
class LogShareSheet final : public IShareSheet {
public:
    ShareOutcome Share(const std::string& title, const std::string& text, const std::string& url) override;
    std::string PageAddress() override { return {}; }
    bool Copy(const std::string& text) override;  // logged ("share: copied ...")
};

class RecordingShareSheet final : public IShareSheet {
public:
    struct Item {
        std::string title, text, url;
    };
    ShareOutcome Share(const std::string& title, const std::string& text, const std::string& url) override {
        shared.push_back({title, text, url});
        return outcome;
    }
    std::string PageAddress() override { return pageAddress; }
    bool Copy(const std::string& text) override {
        copied.push_back(text);
        return copyWorks;
    }
    std::vector<Item> shared;
    std::vector<std::string> copied;
    bool copyWorks = true;
    ShareOutcome outcome = ShareOutcome::Copied;
    std::string pageAddress;
};

}  // namespace grooble

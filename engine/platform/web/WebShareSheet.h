// The share sheet on the web: the Web Share API where the browser offers it (phones, some
// desktops), else the clipboard (navigator.clipboard.writeText, asynchronous: a refusal is
// logged on the console, and the game shows the link anyway). Main thread only.
#pragma once
#include "engine/services/ShareSheet.h"

namespace grooble::web {

class WebShareSheet final : public IShareSheet {
public:
    ShareOutcome Share(const std::string& title, const std::string& text, const std::string& url) override;
    // location.href without its fragment.
    std::string PageAddress() override;
    // navigator.clipboard.writeText; false where the page offers no clipboard.
    bool Copy(const std::string& text) override;
};

}  // namespace grooble::web

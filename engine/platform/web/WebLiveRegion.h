// The page's ARIA live region (an element with aria-live="polite" in web/index.html): the
// game's description of the screen is written into it, and only when it changed, so a screen
// reader speaks each change once. Owned by the web app; main thread only.
#pragma once
#include <string>

namespace grooble::web {

class WebLiveRegion {
public:
    explicit WebLiveRegion(std::string elementId = "live") : id_(std::move(elementId)) {}
    // Writes `text` into the element unless it already holds it; true when it wrote.
    bool Set(const std::string& text);
    const std::string& text() const { return last_; }

private:
    std::string id_;
    std::string last_;
    bool written_ = false;
};

}  // namespace grooble::web

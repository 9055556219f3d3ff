// The share sheet on the desktop: the text goes on the system clipboard through SDL, and
// pasting reads it back. There is no page to link to, so the game passes its code. Main
// thread only (SDL's clipboard needs the video subsystem).
#pragma once
#include <string>

#include "engine/services/ShareSheet.h"

namespace grooble::sdl {

class SdlClipboardShare final : public IShareSheet {
public:
    ShareOutcome Share(const std::string& title, const std::string& text, const std::string& url) override;
    std::string PageAddress() override { return {}; }
    bool Copy(const std::string& text) override;
    // The clipboard's text; empty when it holds none.
    static std::string Paste();
};

}  // namespace grooble::sdl

/*
 * Shares by putting text on the clipboard through SDL, logging SDL's reason when that fails.
 */
#include "engine/platform/sdl/SdlClipboardShare.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace grooble::sdl {

ShareOutcome SdlClipboardShare::Share(const std::string&, const std::string& text, const std::string& url) {
    // The url wins when there is one, and the text is then left out.
    if (SDL_SetClipboardText((url.empty() ? text : url).c_str()) == 0) return ShareOutcome::Copied;
    Log::Error(std::string("share: the clipboard refused the text: ") + SDL_GetError());
    return ShareOutcome::NotShared;
}

bool SdlClipboardShare::Copy(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::Error(std::string("share: the clipboard refused the text: ") + SDL_GetError());
    return false;
}

std::string SdlClipboardShare::Paste() {
    if (!SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    // The text is copied before SDL's buffer, which the caller must free, is released.
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

}  // namespace grooble::sdl

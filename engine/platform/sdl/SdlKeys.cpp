/*
 * Names an SDL key press by trying the special keys first, then keypad digits, then printable
 * ASCII, and returns an empty string when none of them matches.
 */
#include "engine/platform/sdl/SdlKeys.h"

namespace grooble::sdl {

std::string DomKeyName(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_LEFT: return "ArrowLeft";
        case SDLK_RIGHT: return "ArrowRight";
        case SDLK_UP: return "ArrowUp";
        case SDLK_DOWN: return "ArrowDown";
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return "Enter";
        case SDLK_SPACE: return " ";
        case SDLK_DELETE: return "Delete";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_TAB: return "Tab";
        case SDLK_ESCAPE: return "Escape";
        case SDLK_HOME: return "Home";
        case SDLK_END: return "End";
        default: break;
    }
    if (key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_9) return std::string(1, char('1' + (key.sym - SDLK_KP_1)));
    // SDL numbers keypad 0 after keypad 9, so the range test above cannot cover it.
    if (key.sym == SDLK_KP_0) return "0";
    // Printable ASCII keys are their own keycode (letters lower case).
    if (key.sym >= 0x21 && key.sym < 0x7f) {
        char c = char(key.sym);
        // Shift and Caps Lock cancel each other, so the M key with both active gives "m". Digits
        // and punctuation keep their unshifted character.
        const bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
        if (c >= 'a' && c <= 'z' && upper) c = char(c - 'a' + 'A');
        return std::string(1, c);
    }
    return {};
}

}  // namespace grooble::sdl

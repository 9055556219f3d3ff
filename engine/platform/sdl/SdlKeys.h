// SDL key presses named as the browser's KeyboardEvent.key names them, so the desktop sends
// the engine the same KeyEvents as the web page. Main thread only.
#pragma once
#include <SDL.h>

#include <string>

namespace grooble::sdl {

// "ArrowLeft", "Enter", " ", "Delete", "m" / "M" (with Shift or Caps Lock), "1" (also from the
// keypad); empty for keys the game has no name for (function keys, modifiers).
std::string DomKeyName(const SDL_Keysym& key);

}  // namespace grooble::sdl

// SDL events translated into what the desktop game does with them: pointer and key events for
// the engine, focus changes, and the few keys the window keeps (Escape goes back, Ctrl+V
// pastes a mix, F11 toggles full screen). Pure: no SDL call, so tests feed it made-up events.
// It remembers the mouse button and the one finger that drive the engine's single pointer.
// Main thread only.
#pragma once
#include <SDL.h>

#include "engine/core/Input.h"

namespace grooble::sdl {

// Where the frame sits in the window when an event arrives.
struct OutputGeometry {
    SDL_Rect view{};      // the frame inside the output, output pixels
    int outputWidth = 0;  // the renderer's output, pixels
    int outputHeight = 0;
    int windowWidth = 0;  // the window, in the units of mouse events
    int windowHeight = 0;
    int screenWidth = 0;  // the engine's screen, pixels
    int screenHeight = 0;
};

struct DesktopInput {
    enum class Kind { None, Pointer, Key, Focus, Quit, Back, Paste, ToggleFullscreen, Redraw };
    Kind kind = Kind::None;
    PointerEvent pointer;  // Kind::Pointer
    KeyEvent key;          // Kind::Key
    bool focused = false;  // Kind::Focus
};

class SdlInput {
public:
    DesktopInput Translate(const SDL_Event& event, const OutputGeometry& geometry);

private:
    DesktopInput Key(const SDL_KeyboardEvent& key) const;

    bool mousePressed_ = false;
    SDL_FingerID finger_ = -1;  // the finger that is the pointer; -1: none down
};

// Engine screen pixels (origin bottom-left) of a point in output pixels.
Vec2 ToScreen(const OutputGeometry& geometry, float x, float y);

}  // namespace grooble::sdl

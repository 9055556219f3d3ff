/*
 * Turns SDL events into the game's DesktopInput, one event in and one input out, with an empty
 * input for events of no interest. Pointer positions go first to output pixels and then through
 * ToScreen to game coordinates. Translate keeps two pieces of state between calls, the pressed
 * mouse button and the finger being followed, so it has to see the events in order.
 */
#include "engine/platform/sdl/SdlInput.h"

#include <string>

#include "engine/platform/sdl/SdlKeys.h"

namespace grooble::sdl {

namespace {

DesktopInput Of(DesktopInput::Kind kind) {
    DesktopInput in;
    in.kind = kind;
    return in;
}

DesktopInput Pointer(PointerPhase phase, Vec2 position) {
    DesktopInput in = Of(DesktopInput::Kind::Pointer);
    in.pointer = {phase, position, 0};
    return in;
}

DesktopInput Focus(bool focused) {
    DesktopInput in = Of(DesktopInput::Kind::Focus);
    in.focused = focused;
    return in;
}

// Output pixels per window unit (mouse coordinates are in window units on high-DPI screens).
float OutputScale(const OutputGeometry& g) {
    // Falls back to 1 while a width is unknown or zero, which avoids the division.
    return g.windowWidth > 0 && g.outputWidth > 0 ? float(g.outputWidth) / float(g.windowWidth) : 1.f;
}

}  // namespace

Vec2 ToScreen(const OutputGeometry& g, float x, float y) {
    // Position as a share of the view: with the view at x 100 and 800 wide, x 500 gives 0.5.
    // Nothing is clamped, so points beside the view land outside the screen's range.
    const float u = g.view.w > 0 ? (x - float(g.view.x)) / float(g.view.w) : 0;
    const float v = g.view.h > 0 ? (y - float(g.view.y)) / float(g.view.h) : 0;
    // SDL counts y downwards, the game upwards, hence 1 - v: the top of the view becomes
    // screenHeight.
    return {u * float(g.screenWidth), (1 - v) * float(g.screenHeight)};
}

DesktopInput SdlInput::Key(const SDL_KeyboardEvent& key) const {
    const SDL_Keycode sym = key.keysym.sym;
    // Repeats of a held key are swallowed for the commands below, so holding F11 toggles once;
    // ordinary keys pass them on with the flag set.
    const bool held = key.repeat != 0;
    if (sym == SDLK_ESCAPE) return Of(held ? DesktopInput::Kind::None : DesktopInput::Kind::Back);
    if (sym == SDLK_F11) return Of(held ? DesktopInput::Kind::None : DesktopInput::Kind::ToggleFullscreen);
    const Uint16 mod = key.keysym.mod;
    // Has to come before the general test for modifiers, which would discard Ctrl+V.
    if (sym == SDLK_v && (mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_GUI)))
        return Of(held ? DesktopInput::Kind::None : DesktopInput::Kind::Paste);
    // Keys held with Ctrl, Alt or the system key stay the desktop's.
    if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return {};
    std::string name = DomKeyName(key.keysym);
    if (name.empty()) return {};
    DesktopInput in = Of(DesktopInput::Kind::Key);
    in.key = {std::move(name), held};
    return in;
}

DesktopInput SdlInput::Translate(const SDL_Event& ev, const OutputGeometry& g) {
    switch (ev.type) {
        case SDL_QUIT: return Of(DesktopInput::Kind::Quit);
        case SDL_KEYDOWN: return Key(ev.key);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as finger events; the mouse copies SDL may make of them are dropped.
            if (ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID) return {};
            // Remembered so that motion counts only during a drag; moves without the left button
            // are ignored.
            mousePressed_ = ev.type == SDL_MOUSEBUTTONDOWN;
            const float scale = OutputScale(g);
            return Pointer(mousePressed_ ? PointerPhase::Down : PointerPhase::Up,
                           ToScreen(g, float(ev.button.x) * scale, float(ev.button.y) * scale));
        }
        case SDL_MOUSEMOTION: {
            if (!mousePressed_ || ev.motion.which == SDL_TOUCH_MOUSEID) return {};
            const float scale = OutputScale(g);
            return Pointer(PointerPhase::Move, ToScreen(g, float(ev.motion.x) * scale, float(ev.motion.y) * scale));
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One pointer: the first finger down, until it lifts.
            if (ev.type == SDL_FINGERDOWN && finger_ == -1) finger_ = ev.tfinger.fingerId;
            // Other fingers are ignored while one is followed. With none down finger_ is -1, so
            // stray moves and lifts normally match nothing.
            if (ev.tfinger.fingerId != finger_) return {};
            const PointerPhase phase = ev.type == SDL_FINGERDOWN ? PointerPhase::Down
                                       : ev.type == SDL_FINGERUP ? PointerPhase::Up
                                                                 : PointerPhase::Move;
            // Cleared only after the test above, so the followed finger's own lift is still
            // reported as Up.
            if (ev.type == SDL_FINGERUP) finger_ = -1;
            // Finger positions are 0..1 of the window.
            return Pointer(phase,
                           ToScreen(g, ev.tfinger.x * float(g.outputWidth), ev.tfinger.y * float(g.outputHeight)));
        }
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: return Focus(false);
                case SDL_WINDOWEVENT_FOCUS_GAINED: return Focus(true);
                case SDL_WINDOWEVENT_EXPOSED: return Of(DesktopInput::Kind::Redraw);
                default: return {};
            }
        default: return {};
    }
}

}  // namespace grooble::sdl

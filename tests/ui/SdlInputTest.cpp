// What the desktop makes of SDL's events: keys for the game, the window's own keys (Escape,
// Ctrl+V, F11) once per press, mouse and the first finger as the engine's one pointer at the
// frame's screen pixels, focus and redraws.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/sdl/SdlInput.h"

namespace {

using grooble::PointerPhase;
using grooble::sdl::DesktopInput;
using grooble::sdl::OutputGeometry;
using Kind = DesktopInput::Kind;

// A 1000 x 500 window on a 2x screen; the 2000 x 1000 output letterboxes a 1600 x 900 frame
// at (200, 50) for an engine screen of 1600 x 900.
const OutputGeometry kGeometry{.view = {200, 50, 1600, 900},
                               .outputWidth = 2000,
                               .outputHeight = 1000,
                               .windowWidth = 1000,
                               .windowHeight = 500,
                               .screenWidth = 1600,
                               .screenHeight = 900};

// Everything but the type, key symbol, modifiers and repeat flag stays zero, so the translation
// can depend on those fields only.
SDL_Event KeyDown(SDL_Keycode sym, Uint16 mod = 0, bool repeat = false) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = mod;
    ev.key.repeat = repeat ? 1 : 0;
    return ev;
}

struct KeyCase {
    const char* what;
    SDL_Keycode sym;
    Uint16 mod;
    bool repeat;
    Kind kind;
    const char* key;  // for Kind::Key
};

class SdlInputKeys : public ::testing::TestWithParam<KeyCase> {};

// Each row gets a new SdlInput and a single event. A "held" row therefore has no earlier press to
// remember, and the result must come from the event's own repeat flag.
TEST_P(SdlInputKeys, Translate) {
    const KeyCase& c = GetParam();
    grooble::sdl::SdlInput input;
    const DesktopInput in = input.Translate(KeyDown(c.sym, c.mod, c.repeat), kGeometry);
    EXPECT_EQ(in.kind, c.kind) << c.what;
    // The key name and repeat flag are compared only for Kind::Key; in the other rows the expected
    // name is an empty placeholder.
    if (c.kind == Kind::Key) {
        EXPECT_EQ(in.key.key, c.key) << c.what;
        EXPECT_EQ(in.key.repeat, c.repeat) << c.what;
    }
}

// Paste accepts either Ctrl key and tolerates Shift, but Alt rules it out. Any other key tried
// with Ctrl or Alt gives None, so shortcuts do not reach the game as letters. Repeats are dropped
// for paste, back and full screen, yet passed on for the arrow with the flag set. F5 has no key
// name and also ends as None.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlInputKeys,
    ::testing::Values(KeyCase{"Ctrl+V pastes", SDLK_v, KMOD_LCTRL, false, Kind::Paste, ""},
                      KeyCase{"right Ctrl+Shift+V pastes", SDLK_v, KMOD_RCTRL | KMOD_LSHIFT, false, Kind::Paste, ""},
                      KeyCase{"a held Ctrl+V pastes once", SDLK_v, KMOD_LCTRL, true, Kind::None, ""},
                      KeyCase{"Ctrl+Alt+V is the desktop's", SDLK_v, KMOD_LCTRL | KMOD_LALT, false, Kind::None, ""},
                      KeyCase{"V alone is a key", SDLK_v, 0, false, Kind::Key, "v"},
                      KeyCase{"Escape goes back", SDLK_ESCAPE, 0, false, Kind::Back, ""},
                      KeyCase{"a held Escape goes back once", SDLK_ESCAPE, 0, true, Kind::None, ""},
                      KeyCase{"F11 toggles full screen", SDLK_F11, 0, false, Kind::ToggleFullscreen, ""},
                      KeyCase{"a held F11 toggles once", SDLK_F11, 0, true, Kind::None, ""},
                      KeyCase{"Ctrl+M is the desktop's", SDLK_m, KMOD_LCTRL, false, Kind::None, ""},
                      KeyCase{"Alt+1 is the desktop's", SDLK_1, KMOD_RALT, false, Kind::None, ""},
                      KeyCase{"Shift+M is a key", SDLK_m, KMOD_LSHIFT, false, Kind::Key, "M"},
                      KeyCase{"a held arrow repeats", SDLK_LEFT, 0, true, Kind::Key, "ArrowLeft"},
                      KeyCase{"a key without a name", SDLK_F5, 0, false, Kind::None, ""}));

// Builds motion and button events alike, with positions in window units; the button argument is
// ignored for motion.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event ev{};
    ev.type = type;
    // SDL_Event is a union, so the position and mouse id must go into the member that belongs to
    // the event type.
    if (type == SDL_MOUSEMOTION) {
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.which = which;
    } else {
        ev.button.x = x;
        ev.button.y = y;
        ev.button.button = button;
        ev.button.which = which;
    }
    return ev;
}

// Finger positions are fractions of the window from 0 to 1, not window units as for the mouse,
// with y growing downwards in both.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    return ev;
}

// One event and what it must become. Phase and position may be left out for steps that yield no
// pointer, since they are not compared then.
struct Step {
    SDL_Event event;
    Kind kind;
    PointerPhase phase = PointerPhase::Cancel;  // for Kind::Pointer
    float x = 0, y = 0;                         // engine screen pixels, origin bottom-left
};

// A single SdlInput handles the whole list, so a pressed button or the finger in charge carries
// over from step to step, and the order of the steps matters.
void ExpectSteps(const std::vector<Step>& steps) {
    grooble::sdl::SdlInput input;
    for (size_t i = 0; i < steps.size(); ++i) {
        const DesktopInput in = input.Translate(steps[i].event, kGeometry);
        // Stops at the first wrong kind, because later steps build on the state this one left.
        // ASSERT_EQ returns from the function, which is why the helper must return void.
        ASSERT_EQ(in.kind, steps[i].kind) << "step " << i;
        if (in.kind != Kind::Pointer) continue;
        EXPECT_EQ(in.pointer.phase, steps[i].phase) << "step " << i;
        EXPECT_FLOAT_EQ(in.pointer.position.x, steps[i].x) << "step " << i;
        EXPECT_FLOAT_EQ(in.pointer.position.y, steps[i].y) << "step " << i;
        // The engine sees pointer 0 whatever the source, even for SDL fingers numbered 7 or 9.
        EXPECT_EQ(in.pointer.pointerId, 0) << "step " << i;
    }
}

// For the release at (900, 475), doubling gives output pixel (1800, 950), and taking off the
// frame's corner gives (1600, 900) from the top left. Flipping y against the height of 900 makes
// it (1600, 0). Motion before the press and after the release yields nothing, and a right click in
// mid-drag is ignored without ending the drag.
TEST(SdlInputPointer, MouseDragsOnlyWhileTheLeftButtonIsDown) {
    // Window units are half the output's pixels: (100, 25) is the frame's top-left corner.
    ExpectSteps({{Mouse(SDL_MOUSEMOTION, 500, 250), Kind::None},
                 {Mouse(SDL_MOUSEBUTTONDOWN, 100, 25), Kind::Pointer, PointerPhase::Down, 0, 900},
                 {Mouse(SDL_MOUSEMOTION, 500, 250), Kind::Pointer, PointerPhase::Move, 800, 450},
                 {Mouse(SDL_MOUSEBUTTONDOWN, 500, 250, SDL_BUTTON_RIGHT), Kind::None},
                 {Mouse(SDL_MOUSEBUTTONUP, 900, 475), Kind::Pointer, PointerPhase::Up, 1600, 0},
                 {Mouse(SDL_MOUSEMOTION, 500, 250), Kind::None}});
}

// SDL can synthesise mouse events from touches and marks them with SDL_TOUCH_MOUSEID. Since the
// finger events are translated themselves, letting the copies through would report one touch
// twice.
TEST(SdlInputPointer, MouseCopiesOfTouchesAreDropped) {
    ExpectSteps({{Mouse(SDL_MOUSEBUTTONDOWN, 500, 250, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), Kind::None},
                 {Mouse(SDL_MOUSEMOTION, 500, 250, 0, SDL_TOUCH_MOUSEID), Kind::None},
                 {Mouse(SDL_MOUSEBUTTONUP, 500, 250, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), Kind::None}});
}

// Fractions are scaled by the output size: (0.1, 0.05) is pixel (200, 50), the frame's top-left
// corner, hence (0, 900), and (0.9, 0.95) is the opposite corner at (1600, 0). Only a new finger
// going down can claim the pointer once it is free, as finger 9 does after 7 and 8 have lifted.
TEST(SdlInputPointer, TheFirstFingerDownIsThePointerUntilItLifts) {
    ExpectSteps({{Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), Kind::Pointer, PointerPhase::Down, 800, 450},
                 {Finger(SDL_FINGERDOWN, 8, 0.2f, 0.2f), Kind::None},
                 {Finger(SDL_FINGERMOTION, 8, 0.3f, 0.3f), Kind::None},
                 {Finger(SDL_FINGERMOTION, 7, 0.1f, 0.05f), Kind::Pointer, PointerPhase::Move, 0, 900},
                 {Finger(SDL_FINGERUP, 7, 0.1f, 0.05f), Kind::Pointer, PointerPhase::Up, 0, 900},
                 // The second finger, still down, does not take over halfway through its gesture.
                 {Finger(SDL_FINGERMOTION, 8, 0.3f, 0.3f), Kind::None},
                 {Finger(SDL_FINGERUP, 8, 0.3f, 0.3f), Kind::None},
                 {Finger(SDL_FINGERDOWN, 9, 0.9f, 0.95f), Kind::Pointer, PointerPhase::Down, 1600, 0}});
}

// All window changes share one SDL event type; the sub-event code passed in tells them apart.
SDL_Event Window(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    return ev;
}

// Both focus changes give the same kind and differ only in the focused flag, so the flag is
// checked each time. An exposed window asks for a redraw, while a moved one needs nothing and
// gives None.
TEST(SdlInputWindow, FocusRedrawAndQuit) {
    grooble::sdl::SdlInput input;
    const DesktopInput lost = input.Translate(Window(SDL_WINDOWEVENT_FOCUS_LOST), kGeometry);
    EXPECT_EQ(lost.kind, Kind::Focus);
    EXPECT_FALSE(lost.focused);
    const DesktopInput gained = input.Translate(Window(SDL_WINDOWEVENT_FOCUS_GAINED), kGeometry);
    EXPECT_EQ(gained.kind, Kind::Focus);
    EXPECT_TRUE(gained.focused);
    EXPECT_EQ(input.Translate(Window(SDL_WINDOWEVENT_EXPOSED), kGeometry).kind, Kind::Redraw);
    EXPECT_EQ(input.Translate(Window(SDL_WINDOWEVENT_MOVED), kGeometry).kind, Kind::None);
    // Quit is an event type of its own, not a window sub-event, so the type alone is enough.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(input.Translate(quit, kGeometry).kind, Kind::Quit);
}

}  // namespace

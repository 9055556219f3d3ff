// The desktop names its keys as the web page does: arrows, Enter (also the keypad's), Space,
// Delete, digits (also the keypad's), letters in the case Shift and Caps Lock give; keys
// without a name stay empty.
#include <gtest/gtest.h>

#include "engine/platform/sdl/SdlKeys.h"

namespace {

struct KeyCase {
    SDL_Keycode sym;
    Uint16 mod;
    const char* name;
};

class SdlKeyName : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeyName, IsTheBrowsersName) {
    SDL_Keysym k{};
    k.sym = GetParam().sym;
    k.mod = GetParam().mod;
    EXPECT_EQ(grooble::sdl::DomKeyName(k), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Keys, SdlKeyName,
                         ::testing::Values(KeyCase{SDLK_LEFT, 0, "ArrowLeft"}, KeyCase{SDLK_RIGHT, 0, "ArrowRight"},
                                           KeyCase{SDLK_UP, 0, "ArrowUp"}, KeyCase{SDLK_DOWN, 0, "ArrowDown"},
                                           KeyCase{SDLK_RETURN, 0, "Enter"}, KeyCase{SDLK_KP_ENTER, 0, "Enter"},
                                           KeyCase{SDLK_SPACE, 0, " "}, KeyCase{SDLK_DELETE, 0, "Delete"},
                                           KeyCase{SDLK_BACKSPACE, 0, "Backspace"}, KeyCase{SDLK_ESCAPE, 0, "Escape"},
                                           KeyCase{SDLK_1, 0, "1"}, KeyCase{SDLK_7, 0, "7"}, KeyCase{SDLK_KP_3, 0, "3"},
                                           KeyCase{SDLK_KP_0, 0, "0"}, KeyCase{SDLK_m, 0, "m"},
                                           KeyCase{SDLK_m, KMOD_LSHIFT, "M"}, KeyCase{SDLK_s, KMOD_CAPS, "S"},
                                           KeyCase{SDLK_r, KMOD_CAPS | KMOD_RSHIFT, "r"}, KeyCase{SDLK_F5, 0, ""},
                                           KeyCase{SDLK_LSHIFT, 0, ""}));

}  // namespace

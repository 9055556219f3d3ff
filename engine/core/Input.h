// Input as plain values: the backends (SDL, browser, headless script) produce them, the
// engine queues them and the UI event system consumes them in the input phase.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace grooble {

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    Vec2 position;  // screen pixels, origin bottom-left, y up
    int pointerId = 0;
};

// One key press. `key` is named as the browser's KeyboardEvent.key names it ("ArrowLeft",
// "Enter", " ", "Delete", "Escape", "m", "M", "1"), so the SDL, web and scripted backends speak
// the same language; `repeat` is an auto-repeat of a key held down. Key releases are not sent.
struct KeyEvent {
    std::string key;
    bool repeat = false;
};

}  // namespace grooble

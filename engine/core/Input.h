// Input as plain values: the backends (SDL, browser, headless script) produce them, the
// engine queues them and the UI event system consumes them in the input phase.
#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace grooble {

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    Vec2 position;  // screen pixels, origin bottom-left, y up
    int pointerId = 0;
};

}  // namespace grooble

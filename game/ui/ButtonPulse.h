// The slow pulse that walks a row of buttons one after another (the home menu and its mode
// list share it): wait 0.5 s, scale the current button up to the target over 1 s, back to 1 over
// 1 s, move on to the next (wrapping), and go round again while the owner stays active. Runs as
// the owner's routine, so disabling the owner stops it; a scale already running finishes, and
// the chain then ends. Main thread only.
#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

struct ButtonPulse {
    static constexpr float kDelay = 0.5f;  // seconds before each button's pulse
    static constexpr float kHalf = 1.0f;   // seconds up, and again down

    // One round on the button at `sttStart` (out of `count`, fetched by `button`; a null or
    // destroyed one is skipped). After the round `sttStart` moves on and, while the owner is
    // active in the hierarchy and `run` still equals the value it had when the round began,
    // `again` starts the next round. `sttStart` and `run` are fields of the owner.
    static grooble::Routine Round(grooble::Component& owner, int& sttStart, const int& run, int count,
                                  std::function<grooble::GameObject*(int index)> button, grooble::Vec3 scaleTarget,
                                  std::function<void()> again);
};

#include "engine/platform/headless/HeadlessClock.h"

#include <cmath>

namespace grooble {

int64_t HeadlessClock::FramesFor(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<int64_t>(std::llround(seconds / FrameSeconds()));
}

}  // namespace grooble

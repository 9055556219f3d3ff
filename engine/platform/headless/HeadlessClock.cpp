#include "engine/platform/headless/HeadlessClock.h"

#include <cmath>

namespace grooble {

int64_t HeadlessClock::FramesFor(double seconds) {
    if (!(seconds > 0)) return 0;
    const double frames = std::round(seconds / FrameSeconds());
    // Converting a double beyond int64 is undefined; callers bound their waits well below.
    if (frames >= 9.0e18) return INT64_C(9000000000000000000);
    return static_cast<int64_t>(frames);
}

}  // namespace grooble

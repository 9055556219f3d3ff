// Easing curves of the tweening library; the default is OutQuad.
#pragma once

namespace grooble {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic
};
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t in [0, 1] -> eased value (0 at 0, 1 at 1; Back and Elastic overshoot in between).
float Evaluate(Ease ease, float t);

}  // namespace grooble

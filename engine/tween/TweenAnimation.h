// An authored tween set on a scene object by a template: its kind, end value, duration and
// ease are fields; it can be restarted, rewound and played forwards and backwards, with
// completion and rewind callbacks. Its start value is the object's value when the tween is
// first created (on Start, or on first use). Owned by its GameObject. Main thread only.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace grooble {

enum class TweenAnimationType { Move, LocalMove, AnchorPos, Scale, Rotate, Float };

class TweenAnimation : public Component {
public:
    TweenAnimationType animationType = TweenAnimationType::Scale;
    Vec3 endValueV3{1, 1, 1};
    float endValueFloat = 1;
    float duration = 1;
    float delay = 0;
    Ease easeType = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool isFrom = false;      // play from the end value to the current one
    bool isRelative = false;  // end value is an offset from the start value
    bool autoPlay = true;
    bool ignoreTimeScale = false;
    // For Float: how to read and write the animated value (colour alpha, fill, ...).
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;

    std::vector<std::function<void()>> onComplete;
    std::vector<std::function<void()>> onRewind;

    void DORestart();
    void DORewind();
    void DOPlayForward();
    void DOPlayBackwards();
    void DOPlay();
    void DOPause();
    void DOComplete();
    void DOKill();
    TweenHandle tween() { return Ensure(); }
    bool IsPlaying() const { return handle_.IsPlaying(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    TweenHandle Ensure();
    TweenHandle handle_;
    Vec3 startV3_{};
    float startFloat_ = 0;
};

}  // namespace grooble

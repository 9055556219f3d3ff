// Companions for any skeleton display on the same object. RandomSkeletonAnimation finds the display when
// it starts and, on PlayRandomAnimation, sets one of the data's animations, chosen uniformly with the
// engine's seeded random source, on track 0, looping. DefaultRandomAnimation does that at start and
// again every 3 seconds of game time, for as long as it is enabled. Owned by its GameObject; main thread.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace grooble {

class SkeletonDisplay;
class SkeletonGraphic;
class SkeletonAnimation;

class RandomSkeletonAnimation : public Component {
public:
    // The display on this object, found at start: the UI one, or else the world one.
    Ref<SkeletonGraphic> skeletonGraphic;
    Ref<SkeletonAnimation> skeletonAnimation;

    void PlayRandomAnimation();

protected:
    void Start() override;
    SkeletonDisplay* display() const;
};

class DefaultRandomAnimation : public RandomSkeletonAnimation {
public:
    static constexpr double kRepickSeconds = 3;

protected:
    void Start() override;

private:
    Routine PickForever();
};

}  // namespace grooble

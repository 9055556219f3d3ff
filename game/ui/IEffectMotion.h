// The interface of an appear/disappear effect run by EffectMotionManager when a panel is
// shown (OnPlay) or hidden (OnHide). Main thread only.
#pragma once

class IEffectMotion {
public:
    virtual ~IEffectMotion() = default;
    virtual void OnPlay() = 0;
    virtual void OnHide() = 0;
};

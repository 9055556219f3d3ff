// A short "no" from a control that cannot do what it was asked (a palette icon tapped while
// every slot is taken): the object wobbles about its centre and a soft sound plays. A wobble,
// not a slide, so nothing that remembers the object's position (a drag's start) is disturbed.
// Taps during a refusal give no second one. Added to the object on first use; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

class RefuseShake : public grooble::Component {
public:
    static constexpr float kSeconds = 0.36f;
    static constexpr float kDegrees = 12;  // first swing; each later one smaller
    static constexpr int kSwings = 3;      // full left-right swings
    static constexpr const char* kSound = "Refuse";
    static constexpr float kVolume = 0.55f;

    // Refuses on `target`, adding the component there when it has none.
    static void On(grooble::GameObject& target);
    void Refuse();
    bool shaking() const { return tween_.IsActive(); }

protected:
    void OnDisable() override;

private:
    grooble::TweenHandle tween_;
};

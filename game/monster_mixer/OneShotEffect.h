// A visual effect that plays once and ends itself: over `duration` seconds of game time its
// object grows from `startScale` to `endScale` and its images fade out, then the object is
// destroyed. Spawned by NextPartButton. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class OneShotEffect : public grooble::Component {
public:
    float duration = 0.6f;  // seconds
    float startScale = 0.4f;
    float endScale = 1.3f;
    grooble::Ref<grooble::GameObject> body;  // what grows and fades; empty = this object

    float elapsed() const { return elapsed_; }

protected:
    void Update() override;

private:
    float elapsed_ = 0;
};

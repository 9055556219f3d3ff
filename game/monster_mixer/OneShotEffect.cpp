/*
 * Derives scale and fade from the elapsed share of the duration, and destroys its own object, not
 * just the body, at the end.
 */
#include "game/monster_mixer/OneShotEffect.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

using namespace grooble;

void OneShotEffect::Update() {
    elapsed_ += engine().time().deltaTime;
    GameObject& target = body ? *body : gameObject();
    // The floor keeps a zero duration from dividing by zero.
    const float t = std::clamp(elapsed_ / std::max(duration, 1e-3f), 0.f, 1.f);
    // Growth starts fast and the fade starts slowly: with the default scales, t = 0.5 gives eased
    // 0.75, scale 1.075 and alpha 0.75.
    const float eased = 1 - (1 - t) * (1 - t);
    const float s = startScale + (endScale - startScale) * eased;
    target.transform().localScale = {s, s, 1};
    for (Image* img : target.GetComponentsInChildren<Image>(true)) img->color.a = 1 - t * t;
    if (t >= 1) engine().Destroy(&gameObject());
}

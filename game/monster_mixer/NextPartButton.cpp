/*
 * Cycles through the effects, one per click: with three, the index runs 0, 1, 2, 0.
 */
#include "game/monster_mixer/NextPartButton.h"

#include "engine/core/Engine.h"

void NextPartButton::OnCheckClickCallBack() {
    if (effects.empty()) return;
    // Both fields are public, so the index may no longer fit the list.
    if (currentEffect < 0 || currentEffect >= int(effects.size())) currentEffect = 0;
    if (const grooble::Template* effect = effects[size_t(currentEffect)]) engine().Instantiate(*effect, nullptr);
    currentEffect = (currentEffect + 1) % int(effects.size());
}

// The Next button of the Mix Monsters mode: a UIButton that, after its click handler has run,
// spawns its visual effects in turn at the scene root (each at its template's own place).
// Every effect carries an OneShotEffect, so it ends itself once played and a long session
// does not pile them up. Owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Scene.h"
#include "game/ui/UIButton.h"

class NextPartButton : public UIButton {
public:
    std::vector<const grooble::Template*> effects;
    int currentEffect = 0;

protected:
    void OnCheckClickCallBack() override;
};

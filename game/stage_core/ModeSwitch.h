// What a mode asks of the home menu above it: open Mix Monsters on a new monster, or Mix Beats,
// as the home menu's own buttons do. The home menu (MenuGameController) implements it; the modes
// reach it through SceneSingleton<ModeSwitch>. Main thread only.
#pragma once
#include "engine/core/Component.h"

class ModeSwitch : public grooble::Component {
public:
    virtual void OnClickMixMonsterHandler() = 0;
    virtual void OnClickMixBeatsHandler() = 0;
};

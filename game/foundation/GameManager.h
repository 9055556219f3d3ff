// Fixes the screen to landscape with automatic rotation between its two sides.
#pragma once
#include "engine/core/Component.h"

class GameManager : public grooble::Component {
public:
    void OnSetAutoRotateScene();
};

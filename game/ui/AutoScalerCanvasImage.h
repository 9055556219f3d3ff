// Widens its image on very tall screens (height / width >= 2): local scale (1.2, 1, 1), set
// once when created. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"

class AutoScalerCanvasImage : public grooble::Component {
public:
    static bool ShouldWiden(int width, int height);

protected:
    void Awake() override;
};

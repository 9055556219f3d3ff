/*
 * Decides once, at creation, from the height-to-width ratio in floats: 1080 x 2160 gives exactly 2
 * and widens.
 */
#include "game/ui/AutoScalerCanvasImage.h"

#include "engine/core/Engine.h"

bool AutoScalerCanvasImage::ShouldWiden(int width, int height) {
    return static_cast<float>(height) / static_cast<float>(width) >= 2.0f;
}

void AutoScalerCanvasImage::Awake() {
    grooble::Screen& s = engine().screen();
    if (ShouldWiden(s.width, s.height)) transform().localScale = {1.2f, 1, 1};
}

#include "game/ui/AutoScalerCanvas.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasScaler.h"

float AutoScalerCanvas::MatchFor(int width, int height) {
    // Single-precision on purpose: an exact 9:16 screen must compare equal and get 0.
    float w = static_cast<float>(width), h = static_cast<float>(height);
    return 1080.0f / w < 1920.0f / h ? 1.0f : 0.0f;
}

void AutoScalerCanvas::Awake() {
    auto* scaler = GetComponent<grooble::CanvasScaler>();
    if (!scaler) return;
    grooble::Screen& s = engine().screen();
    scaler->matchWidthOrHeight = MatchFor(s.width, s.height);
}

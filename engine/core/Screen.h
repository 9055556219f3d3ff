// The screen the game draws to, as plain values: the backends set its size when the window or
// the page's canvas changes, the canvas scalers fit the 1920 x 1080 reference to it. Owned by
// the Engine (Engine::screen()); main thread only.
#pragma once

namespace grooble {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

struct Screen {
    int width = 1920;   // pixels
    int height = 1080;  // pixels
    float dpi = 96;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool autorotateToPortrait = true;
    bool autorotateToPortraitUpsideDown = true;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = true;
};

}  // namespace grooble

/*
 * Sets all four side flags before selecting AutoRotation, so portrait is already ruled out when
 * automatic rotation begins.
 */
#include "game/foundation/GameManager.h"

#include "engine/core/Engine.h"

void GameManager::OnSetAutoRotateScene() {
    grooble::Screen& s = engine().screen();
    s.autorotateToPortrait = false;
    s.autorotateToPortraitUpsideDown = false;
    s.autorotateToLandscapeLeft = true;
    s.autorotateToLandscapeRight = true;
    s.orientation = grooble::ScreenOrientation::AutoRotation;
}

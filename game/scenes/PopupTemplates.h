// The popup templates ("Assets/Popup/SettingPopup.prefab", "Assets/Popup/TutorialPopup.prefab")
// (built with UiKit, which the player bar and the ad break use too). Layouts are in UI units of
// the 1920 x 1080 reference canvas. Called by the game's scene set-up; main thread.
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UiKit.h"

class UIButton;

void RegisterPopupTemplates(grooble::Engine& engine);

// UI units between a tutorial card's caption and the card's edges.
inline constexpr float kTutorialCaptionPadding = 28;

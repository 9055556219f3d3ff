// Escape on the desktop and the web: the game's back rule (game/ui/BackNavigation.h), closing
// the front-most popup or panel first, then leaving the stage. Shared by the desktop game,
// the headless runner and the web hook. Main thread only.
#pragma once
#include "engine/core/Engine.h"

// True when it closed or left something.
bool HandleBackKey(grooble::Engine& engine);

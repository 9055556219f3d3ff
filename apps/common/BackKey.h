// What Escape (desktop, web) does in the game: closes the front-most open popup (as its close
// button would), otherwise leaves the stage for the home menu; on the menu it does nothing.
// Shared by the desktop game and the web hook. Main thread only.
#pragma once
#include "engine/core/Engine.h"

// True when it closed or left something.
bool HandleBackKey(grooble::Engine& engine);

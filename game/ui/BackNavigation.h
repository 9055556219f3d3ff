// What the back key (Escape on the desktop and the web) does in the game, in one place: it
// closes the front-most thing first, then leaves. In order: the front-most visible popup closes
// as its close button would; else an open performer panel closes; else the stage is left for
// the home menu; on the menu it does nothing. Main thread only.
#pragma once
#include "engine/core/Engine.h"

namespace BackNavigation {

enum class Result { Nothing, ClosedPopup, ClosedPanel, LeftStage };

Result Back(grooble::Engine& engine);

}  // namespace BackNavigation

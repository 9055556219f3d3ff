// What the back key (Escape on the desktop and the web) does in the game, in one place: it
// closes the front-most thing a player could close by a button, and nothing under it. In
// order: an ad break closes only once its close button works (till then the key is held);
// the front-most visible popup closes as its close button would; the record popup closes as
// its Done button would once the take is saved (an unsaved take holds the key: Escape never
// throws one away); an open performer panel closes; the stage is left for the home menu; a
// mode's own back button (BackButton) is pressed; on the menu it does nothing. Main thread.
#pragma once
#include "engine/core/Engine.h"

namespace BackNavigation {

enum class Result { Nothing, Held, ClosedPopup, ClosedPanel, LeftStage, LeftMode };

Result Back(grooble::Engine& engine);

}  // namespace BackNavigation

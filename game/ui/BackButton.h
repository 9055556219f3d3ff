// Marks a screen's own back button for the back key: when no popup, panel or stage is in
// front, Escape presses the shown one, as a finger would. Owned by the button's GameObject;
// main thread only.
#pragma once
#include "engine/core/Component.h"

class BackButton : public grooble::Component {};

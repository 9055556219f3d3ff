#include "game/services/ButtonCheckShowInters.h"

// Adds nothing to a click: the game's only ad format is the opt-in rewarded video.
void ButtonCheckShowInters::OnCheckClickCallBack() {}

#include "game/ui/EffectSound.h"

#include "game/ui/UiFeedback.h"

void EffectSound::Show(void*) { UiFeedback::PlaySound(engine(), soundName, 1.0f); }

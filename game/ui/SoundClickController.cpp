#include "game/ui/SoundClickController.h"

#include "game/ui/UiFeedback.h"

void SoundClickController::OnClick() {
    if (!sound.empty()) UiFeedback::PlaySound(engine(), sound, 1.0f);
}

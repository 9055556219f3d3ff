/*
 * Fills the base class's empty click hook with a sound; an empty name or missing SoundController
 * plays nothing.
 */
#include "game/ui/SoundClickController.h"

#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"

using Base::Sounds::Runtime::SoundController;

void SoundClickController::OnClick() {
    if (sound.empty()) return;
    if (auto* s = DesignPattern::SceneSingleton<SoundController>::Instance()) s->PlaySound(sound, 1.0f);
}

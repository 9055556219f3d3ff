/*
 * Plays soundName at volume 1 through the scene's SoundController, or nothing when there is none.
 */
#include "game/ui/EffectSound.h"

#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"

using Base::Sounds::Runtime::SoundController;

void EffectSound::Show(void*) {
    if (auto* s = DesignPattern::SceneSingleton<SoundController>::Instance()) s->PlaySound(soundName, 1.0f);
}

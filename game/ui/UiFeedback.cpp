/*
 * Forwards each call to the function installed for that engine, or drops it when none is.
 */
#include "game/ui/UiFeedback.h"

void UiFeedback::PlaySound(grooble::Engine& engine, std::string_view name, float volume) {
    if (auto& f = Of(engine).playSound) f(name, volume);
}

void UiFeedback::Vibrate(grooble::Engine& engine, int64_t milliseconds, int amplitude) {
    if (auto& f = Of(engine).vibrate) f(milliseconds, amplitude);
}

// Where the UI's sounds and haptic ticks go: the sound and haptics services (SoundController,
// VibrateController) install their functions here when they start, so buttons and effects
// need not know them. Until one is installed, calls are silent. Per engine; main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/Engine.h"

class UiFeedback {
public:
    // Plays a named sound effect once at `volume` (0..1).
    std::function<void(std::string_view name, float volume)> playSound;
    // A haptic pulse of `milliseconds` at `amplitude` (1..255); silent when haptics are off.
    std::function<void(int64_t milliseconds, int amplitude)> vibrate;

    static UiFeedback& Of(grooble::Engine& engine) { return engine.Singleton<UiFeedback>(); }
    static void PlaySound(grooble::Engine& engine, std::string_view name, float volume);
    static void Vibrate(grooble::Engine& engine, int64_t milliseconds, int amplitude);
};

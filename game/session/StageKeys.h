// The stages' keyboard shortcuts, on the music stage and in Mix Beats alike: 1 to 7 select the
// performer of that slot (its tap panel opens), M, S and Delete (or Backspace) mute, solo
// (preview) and remove the selected performer, R resets the stage. Every shortcut taps the
// same button a finger would, so sounds, effects, locks and logs are the same. They are off
// while a popup is open. Escape stays with the back key. Main thread only.
#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Input.h"

// Adds the shortcuts to the engine's keyboard focus (once per engine).
void InstallStageKeys(grooble::Engine& engine);
// True when the key did something on the open stage.
bool HandleStageKey(grooble::Engine& engine, const grooble::KeyEvent& key);

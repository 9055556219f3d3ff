// The state dump the headless runner writes and the web hook answers: the active objects with
// their screen rects, sprites and texts; the game's own summary (screen, stage, loop clock,
// music, popups); the preference store; the mixer's voices. Format: docs/headless.md.
// Main thread only.
#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

// The whole dump: the backend's clock fields (`head`, first), then game, objects, prefs, the
// log lines when the backend keeps them (`log`, may be null), voices and the mixer's frame.
nlohmann::ordered_json DumpState(grooble::Engine& engine, nlohmann::ordered_json head,
                                 const nlohmann::ordered_json* log = nullptr);

nlohmann::ordered_json DumpObjects(grooble::Engine& engine);
nlohmann::ordered_json DumpGameSummary(grooble::Engine& engine);
nlohmann::ordered_json DumpPrefs(grooble::Engine& engine);
nlohmann::ordered_json DumpVoices(grooble::Engine& engine);

// The pieces of a headless state dump: the active objects with their screen rects, sprites and
// texts; the game's own summary (screen, stage, loop clock, music, popups); the preference
// store; the mixer's voices. Format: docs/headless.md. Main thread only.
#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

nlohmann::ordered_json DumpObjects(grooble::Engine& engine);
nlohmann::ordered_json DumpGameSummary(grooble::Engine& engine);
nlohmann::ordered_json DumpPrefs(grooble::Engine& engine);
nlohmann::ordered_json DumpVoices(grooble::Engine& engine);

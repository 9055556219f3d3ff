// Builder of the Mix Beats view ("MixBeatsView", hidden) under the game scene's canvas, with
// its templates. Object names are stable and listed in docs/headless.md. Main thread only.
#pragma once
#include "engine/core/Engine.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"

GamePlayModeMixBeats& BuildMixBeatsView(grooble::Engine& engine, grooble::GameObject& canvasRoot);

// Builders of the music stage: the templates of the slot ("SoundGameplayItem"), the performer
// ("CharacterItemController") and the palette entry ("LevelItem"), the stage content loaders,
// and the stage screen itself under the game scene's canvas. Object names are stable and
// listed in docs/stage.md. Called by RegisterGameScenes; main thread only.
#pragma once

#include "engine/core/Engine.h"
#include "game/stage/LoadLevelController.h"

inline constexpr const char* kSlotTemplate = "SoundGameplayItem";
inline constexpr const char* kPerformerTemplate = "CharacterItemController";
inline constexpr const char* kLevelItemTemplate = "LevelItem";

// Registers the three templates (idempotent) and the stage's content loaders.
void RegisterStageTemplates(grooble::Engine& engine);
// Builds "StageScreen" (hidden) under `canvasRoot` and returns its controller. Makes the
// DataController service (with the effect table) when the scene has none.
LoadLevelController& BuildStageScreen(grooble::Engine& engine, grooble::GameObject& canvasRoot);

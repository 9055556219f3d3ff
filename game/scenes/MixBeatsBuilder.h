// Builder of the Mix Beats view ("MixBeatsView", hidden) under the game scene's canvas, with
// its templates: the slot ("SoundMixItem"), the performer ("CharacterMixController"), the
// palette entry ("ItemCharacterMix") and the performer's music effect. The performer's and the
// entry's monster displays are built from the monster content when they are instantiated.
// Object names are stable and listed in docs/headless.md. Main thread only.
#pragma once
#include "engine/core/Engine.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"

inline constexpr const char* kMixSlotTemplate = "SoundMixItem";
inline constexpr const char* kMixPerformerTemplate = "CharacterMixController";
inline constexpr const char* kMixEntryTemplate = "ItemCharacterMix";
inline constexpr const char* kMixVfxTemplate = "MixBeatsVfxMusic";

// Registers the four templates (idempotent) and the monster content loaders.
void RegisterMixBeatsTemplates(grooble::Engine& engine);
GamePlayModeMixBeats& BuildMixBeatsView(grooble::Engine& engine, grooble::GameObject& canvasRoot);

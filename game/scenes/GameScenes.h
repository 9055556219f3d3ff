// The game's two scenes, as builders registered with the engine:
//   "Loading"  - the loading screen and the service objects that survive scene loads
//                (sound, popups, the two data holders, ads, the connectivity probe, ...);
//   "GamePlay" - the home menu with the mode list, the music player bar, the settings button
//                and the stage screen.
// Also registers every template the game instantiates (stage, popups). Object names are
// stable and listed in docs/headless.md. Owned by the start-up code; main thread only.
#pragma once
#include "engine/core/Engine.h"
#include "game/foundation/SceneNames.h"

// Registers the templates and both scenes; the host then loads "Loading".
void RegisterGameScenes(grooble::Engine& engine);

// The pieces, for tests that build one part alone.
void BuildLoadingScene(grooble::Engine& engine);
void BuildGamePlayScene(grooble::Engine& engine);
// The loading screen's object tree (root "LoadingScreen") in the active scene.
grooble::GameObject& BuildLoadingScreen(grooble::Engine& engine);
// A root overlay canvas fitted to the 1920 x 1080 reference.
grooble::GameObject& BuildRootCanvas(grooble::Engine& engine, const char* name, int sortingOrder);

struct LevelAsset;
// One card of the home menu's mode list ("Mode_<modeId>": frame, picture "Icon", title, ad badge)
// under `content`, at `position` (UI units).
grooble::GameObject& BuildModeButton(grooble::Engine& engine, grooble::GameObject& content, const LevelAsset& level,
                                     grooble::Vec2 position);

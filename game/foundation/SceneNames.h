// The names of the game's two scenes, for code below the builders that asks which one runs.
#pragma once

inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kGamePlayScene = "GamePlay";

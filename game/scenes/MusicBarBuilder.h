// Builds the menu's music player bar under `parent` (a canvas object): the host
// "MusicPlayerBar" (MenuTapGameController), its playlist timer "MusicPlayerBar/Playlist"
// (SoundAutoNext, playing "playlist.json") and one widget "MusicPlayerBar/Bar" (SoundMusicUI)
// with "Prev", "Pause", "Next", "TrackName" and "Progress". Layout in UI units of the
// 1920 x 1080 canvas, bar along the bottom edge. Main thread only.
#pragma once
#include "engine/core/Engine.h"

class MenuTapGameController;

MenuTapGameController& BuildMusicPlayerBar(grooble::Engine& engine, grooble::GameObject& parent);

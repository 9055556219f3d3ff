// The menu playlist, in play order. Read-only content loaded through the asset catalogue
// ("playlist.json"); the music player bar references it. Main thread.
#pragma once
#include <vector>

#include "game/stage_core/SoundElement.h"

struct SoundMusicData {
    std::vector<SoundElement> dataSounds;
};

// One track of the menu playlist: its music key, the name the player bar shows, and the clip
// whose length times the track. Read-only content owned by SoundMusicData. Main thread.
#pragma once
#include <string>

#include "engine/audio/AudioClip.h"

struct SoundElement {
    std::string id;
    std::string name;
    grooble::audio::AudioClip sound;  // empty while its file has not arrived
    double length = 0;                // seconds; the clip's length when the clip is present
    std::string soundPath;            // catalogue path of the clip
};

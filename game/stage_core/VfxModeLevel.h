// The effect pair of one mode: a template instantiated once when a performer appears, and one
// shown while the performer sounds. Read-only content owned by VfxAsset. Main thread.
#pragma once
#include <string>

#include "engine/core/Scene.h"

struct VfxModeLevel {
    std::string idMode;
    const grooble::Template* vfxAppear = nullptr;
    const grooble::Template* vfxMusicPlay = nullptr;
};

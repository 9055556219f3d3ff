// The per-mode effect table ("vfx.json"). Read-only content loaded through the asset
// catalogue; DataController answers lookups in it. Main thread.
#pragma once
#include <vector>

#include "game/stage_core/VfxModeLevel.h"

struct VfxAsset {
    std::vector<VfxModeLevel> vfxModeData;
};

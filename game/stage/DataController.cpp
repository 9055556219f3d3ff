#include "game/stage/DataController.h"

#include "engine/core/Engine.h"

void DataController::Awake() {
    // Only a root can survive loads; a nested holder lives as long as its root.
    if (!gameObject().parent()) engine().DontDestroyOnLoad(gameObject());
}

const VfxModeLevel* DataController::GetVfxDataByModeId() const {
    if (!vfxAsset || selectMode.empty()) return nullptr;
    for (const VfxModeLevel& v : vfxAsset->vfxModeData)
        if (v.idMode == selectMode) return &v;
    return nullptr;
}

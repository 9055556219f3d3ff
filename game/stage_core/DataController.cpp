#include "game/stage_core/DataController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/monsters/DataInfoBaseMonsters.h"  // layers: the holder keeps the base-monster table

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

const DataAnimInfo* DataController::OnGetDataInfoBaseMonsters(const std::string& animName) const {
    if (dataInfoBaseMonsters)
        for (const DataAnimInfo& info : dataInfoBaseMonsters->dataAnimInfos)
            if (info.animName == animName) return &info;
    grooble::Log::Error("Not found anim :" + animName);
    return nullptr;
}

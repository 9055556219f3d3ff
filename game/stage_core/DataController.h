// The content catalogue holder, one per game: remembers the mode opened last and answers the
// lookups of that mode's effect pair and of a base monster. Survives scene loads; reached through
// SceneSingleton<DataController>. Main thread only.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "game/stage_core/VfxAsset.h"

struct DataAnimInfo;
struct DataInfoBaseMonsters;

class DataController : public grooble::Component {
public:
    const VfxAsset* vfxAsset = nullptr;                          // the effect table; set by the scene builder
    const DataInfoBaseMonsters* dataInfoBaseMonsters = nullptr;  // set by the scene builder
    std::string selectMode;                                      // modeId of the mode opened last; empty until then

    // The first entry of the table whose idMode equals selectMode (ordinal), or null.
    const VfxModeLevel* GetVfxDataByModeId() const;
    // The first base monster named `animName` (ordinal), or null with a log line.
    const DataAnimInfo* OnGetDataInfoBaseMonsters(const std::string& animName) const;

protected:
    void Awake() override;
};

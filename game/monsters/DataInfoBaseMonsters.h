// The base-monster table: how each base body looks as a whole, part type by part type.
// Loaded from "monsters/bases.json" (MonsterContent); held by DataController.
#pragma once
#include <string>
#include <vector>

#include "game/monsters/DataMix.h"

struct PartInfo {
    ObjectState partType = ObjectState::Head;
    std::string skinName;
    std::string animationName;  // authoring data only
};

struct DataAnimInfo {
    std::string animName;  // equals the partName of the Body choice that stands for it
    std::vector<PartInfo> dataParts;
};

struct DataInfoBaseMonsters {
    std::vector<DataAnimInfo> dataAnimInfos;
};

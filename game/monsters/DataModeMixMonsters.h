// The Mix Monsters content: the steps in the order the player meets them, each with its picker
// item template and its choices. Loaded once from "monsters/mode.json" (MonsterContent) and
// read only afterwards; the catalogue owns it.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/monsters/DataMix.h"

namespace grooble {
class SkeletonData;
}

// One step descriptor or one choice. `partName` also names assets: a skin on the part
// skeleton of type `idPart`; for a Music choice, the beat's animations and "Beats/" clips.
struct PartElementData {
    ObjectState idPart = ObjectState::Head;
    std::string partName;
    std::string iconOn;   // sprite name: a beat choice's picker picture
    std::string iconOff;  // sprite name; authoring data only
    bool isActiveAds = false;
};

struct DataPartCharacter {
    PartElementData partDataMain;                 // idPart: the type this step edits; partName: the marker's label
    std::string itemPrefab;                       // picker item template name (also the object pool's key)
    std::vector<PartElementData> partsDataDecor;  // the choices, in picker order
};

struct DataModeMixMonsters {
    std::vector<DataPartCharacter> dataParts;
    // The skeleton of every worn part type (all but Music): the building view's parts and every
    // monster display share these. Each holds all skins of its type, one looping animation per
    // beat, the "<beat>2" alternates and "Idle". All are drawn in one frame whose origin is the
    // monster's root, in skeleton units (1 UI unit at scale 1; 0.01 world units), so parts fit
    // together when placed at the origin.
    std::map<ObjectState, std::shared_ptr<const grooble::SkeletonData>> partSkeletons;
};

// Owns the one saved-monster record of the run; survives scene loads.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "game/monsters/MixCharacterLocalData.h"  // layers: the data holder keeps the saved monsters

class GameDataController : public grooble::Component {
public:
    std::unique_ptr<MixCharacterLocalData> mixCharacterLocalData;
    MixCharacterLocalData* MixCharacterLocalDataSave() { return mixCharacterLocalData.get(); }

protected:
    void Awake() override;
};

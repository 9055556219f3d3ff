// The Mix Monsters progress: every finished monster, oldest first, under "DataMixMonsters".
// Owned by GameDataController for the whole run. Main thread only.
#pragma once
#include <vector>

#include "game/foundation/PlayerPrefData.h"
#include "game/monster_mixer/DataMix.h"

class MixCharacterLocalData : public DataLoader::Runtime::TarvixLocalData::PlayerPrefData<DataMix> {
public:
    MixCharacterLocalData() { OnLoad(""); }

    std::string KeyData() override { return LocalDataKey::DATAMIXMONSTERS; }
    DataMix DefaultData() override;

    // Gives the monster the next id (0 for the first, else one more than the largest; the
    // lowest unused id when the largest is the top of int32) and saves.
    void OnAddCharacterMix(CharactersMixInfo newCharacter);
    std::vector<CharactersMixInfo>& OnGetCharacterMix() { return _data.listCharacterMix; }

private:
    int32_t NextId() const;
};

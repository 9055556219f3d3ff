// The Mix Monsters progress: every finished monster, oldest first, under "DataMixMonsters".
// Read one monster at a time: one that does not read is left out of the list but kept in the
// record (and copied aside under "DataMixMonsters.corrupt-<time>"), the player is told once
// how many, and every save writes it back with members this build does not know.
// Owned by GameDataController for the whole run. Main thread only.
#pragma once
#include <vector>

#include "game/foundation/PlayerPrefData.h"
#include "game/monsters/DataMix.h"
#include "game/monsters/DataMixText.h"

class MixCharacterLocalData : public DataLoader::Runtime::TarvixLocalData::PlayerPrefData<DataMix> {
public:
    MixCharacterLocalData() { OnLoad(""); }

    std::string KeyData() override { return LocalDataKey::DATAMIXMONSTERS; }
    DataMix DefaultData() override;
    void OnLoad(const std::string& path) override;
    void Save(DataMix dataValue) override;

    // Gives the monster the next id (0 for the first, else one more than the largest; the
    // lowest unused id when the largest is the top of int32) and saves.
    void OnAddCharacterMix(CharactersMixInfo newCharacter);
    std::vector<CharactersMixInfo>& OnGetCharacterMix() { return _data.listCharacterMix; }
    // Stored monsters this build could not read; they stay in the record.
    size_t unreadCount() const { return kept_.unread.size(); }

    // What the player is told when `count` stored monsters could not be read (0: the whole
    // record, so how many is not known).
    static std::string UnreadNotice(size_t count);

private:
    int32_t NextId() const;
    void KeepUnreadAside();
    DataMixKept kept_;
};

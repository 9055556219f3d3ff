#include "game/monster_mixer/MixCharacterLocalData.h"

#include <algorithm>
#include <limits>

DataMix MixCharacterLocalData::DefaultData() {
    _data = DataMix{};
    Save(_data);
    return _data;
}

int32_t MixCharacterLocalData::NextId() const {
    const auto& list = _data.listCharacterMix;
    if (list.empty()) return 0;
    const int32_t largest = std::max_element(list.begin(), list.end(), [](auto& a, auto& b) { return a.id < b.id; })->id;
    if (largest < std::numeric_limits<int32_t>::max()) return largest + 1;
    // A stored id at the top of the range: one more would wrap, so take the lowest free one.
    std::vector<int32_t> ids;
    ids.reserve(list.size());
    for (const auto& m : list)
        if (m.id >= 0) ids.push_back(m.id);
    std::sort(ids.begin(), ids.end());
    int32_t id = 0;
    for (int32_t used : ids) {
        if (used > id) break;
        if (used == id) ++id;
    }
    return id;  // fewer monsters than ids, so one is always free below the largest
}

void MixCharacterLocalData::OnAddCharacterMix(CharactersMixInfo newCharacter) {
    newCharacter.id = NextId();
    _data.listCharacterMix.push_back(std::move(newCharacter));
    Save(_data);
}

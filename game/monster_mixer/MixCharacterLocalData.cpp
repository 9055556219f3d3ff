#include "game/monster_mixer/MixCharacterLocalData.h"

#include <algorithm>

DataMix MixCharacterLocalData::DefaultData() {
    _data = DataMix{};
    Save(_data);
    return _data;
}

void MixCharacterLocalData::OnAddCharacterMix(CharactersMixInfo newCharacter) {
    auto& list = _data.listCharacterMix;
    int32_t id = 0;
    if (!list.empty())
        id = std::max_element(list.begin(), list.end(), [](auto& a, auto& b) { return a.id < b.id; })->id + 1;
    newCharacter.id = id;
    list.push_back(std::move(newCharacter));
    Save(_data);
}

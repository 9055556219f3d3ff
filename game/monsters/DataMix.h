// The saved-monster record and its parts, as stored under "DataMixMonsters".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The values index kNames in DataMix.cpp, so a new type needs its name at the same position there
// and a higher count in both loops and checks.
enum class ObjectState {
    Head = 0,
    Eyes = 1,
    Mouth = 2,
    Body = 3,
    Acc = 4,
    Music = 5,
    Ears = 6,
    Hair = 7,
    Completed = 8
};

const char* EnumName(ObjectState s);
bool EnumFromName(std::string_view name, ObjectState& out);

struct PartCharacterInfo {
    ObjectState partType = ObjectState::Head;
    std::string partName;
    float positionX = 0;  // world units, relative to the monster's root
    float positionY = 0;
    float positionZ = 0;

    // One field list serves reading, writing and the collecting of known names in DataMixText.cpp;
    // a field left out here is neither loaded nor written as a field, but treated there as an
    // unknown member.
    template <class V>
    void Reflect(V& v) {
        v("partType", partType);
        v("partName", partName);
        v("positionX", positionX);
        v("positionY", positionY);
        v("positionZ", positionZ);
    }
};

struct CharactersMixInfo {
    int32_t id = 0;
    std::string soundID;
    // At most one part per type, iterated in enum order, so Head is written before Eyes.
    std::map<ObjectState, PartCharacterInfo> partsCharacters;

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("soundID", soundID);
        v("partsCharacters", partsCharacters);
    }
};

struct DataMix {
    std::vector<CharactersMixInfo> listCharacterMix;

    template <class V>
    void Reflect(V& v) {
        v("listCharacterMix", listCharacterMix);
    }
};

/*
 * Converts ObjectState to and from its name by position in kNames, whose order must therefore
 * follow the enum's values.
 */
#include "game/monsters/DataMix.h"

namespace {
constexpr const char* kNames[] = {"Head", "Eyes", "Mouth", "Body", "Acc", "Music", "Ears", "Hair", "Completed"};
}

const char* EnumName(ObjectState s) {
    auto i = static_cast<int>(s);
    // The range check keeps a value cast from a bad number from indexing past the array.
    return i >= 0 && i < 9 ? kNames[i] : "Head";
}

bool EnumFromName(std::string_view name, ObjectState& out) {
    for (int i = 0; i < 9; ++i)
        if (name == kNames[i]) {
            out = static_cast<ObjectState>(i);
            return true;
        }
    return false;
}

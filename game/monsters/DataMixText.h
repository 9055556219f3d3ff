// The stored text of the saved-monster record read one monster at a time, so one entry this
// build cannot read (a wrong type, a future part type, a number beyond float) costs only that
// entry, never the others. What could not be read, and members this build does not know, are
// kept (DataMixKept) and written back with the record as they came. Plain functions; any thread.
#pragma once
#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/monsters/DataMix.h"

// Members of one readable monster that this build does not know.
struct MonsterExtras {
    nlohmann::ordered_json members = nlohmann::ordered_json::object();  // beside id, soundID, partsCharacters
    nlohmann::ordered_json parts = nlohmann::ordered_json::object();    // part types this build lacks
    std::map<ObjectState, nlohmann::ordered_json> partMembers;          // per known part, unknown members
};

struct UnreadMonster {
    size_t position = 0;  // index in the stored list, among all entries
    nlohmann::ordered_json entry;
    std::string reason;  // "$.listCharacterMix[3].partsCharacters.Body.partType: expected an integer"
};

struct DataMixKept {
    nlohmann::ordered_json members = nlohmann::ordered_json::object();  // beside listCharacterMix
    std::map<size_t, MonsterExtras> extras;                             // by index among the readable monsters
    std::vector<UnreadMonster> unread;                                  // in stored order
    bool empty() const { return members.empty() && extras.empty() && unread.empty(); }
};

struct DataMixRead {
    bool present = true;  // false for the JSON literal null: an absent value
    DataMix data;
    DataMixKept kept;
};

// Throws json_record::RecordError when the record as a whole does not read (not JSON, not an
// object, a list that is not an array); a single monster that does not read goes to kept.unread.
DataMixRead ReadDataMixByEntry(const std::string& text);

// The record's text: the monsters (the unread ones at their old places, the new ones after
// them) and every kept member. With nothing kept it equals json_record::ToJson(mix).
std::string WriteDataMix(const DataMix& mix, const DataMixKept& kept);

// The unread monsters alone, as a record text of their own: what is kept aside.
std::string UnreadMonstersText(const DataMixKept& kept);

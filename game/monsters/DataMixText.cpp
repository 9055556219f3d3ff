/*
 * Turns the saved-monster record into data and back without losing what it cannot interpret.
 * Reading passes each list entry through MonsterReader: a failing entry is kept raw, and unknown
 * members go into the extras. Writing runs the other way: ListWriter merges the raw entries with
 * the readable monsters, while MonsterWriter and AppendMembers put the extras back. The Reflect
 * templates drive both directions and also tell which names are known.
 */
#include "game/monsters/DataMixText.h"

#include <set>
#include <type_traits>

#include "engine/core/JsonRead.h"
#include "game/foundation/JsonRecord.h"

namespace {

using ojson = nlohmann::ordered_json;
using grooble::json_record::RawJson;
using grooble::json_record::RecordError;
using PartsMap = std::map<ObjectState, PartCharacterInfo>;

// The member names a record declares, from its Reflect.
struct NameCollector {
    std::set<std::string> names;
    template <class T>
    void operator()(const char* name, T&) {
        names.insert(name);
    }
};
template <class T>
const std::set<std::string>& NamesOf() {
    // Built on first use, once per T, from a default-constructed record; the collector looks only
    // at the names, so the values do not matter.
    static const std::set<std::string> names = [] {
        NameCollector c;
        T{}.Reflect(c);
        return c.names;
    }();
    return names;
}

template <class T>
ojson UnknownMembers(const ojson& object) {
    ojson out = ojson::object();
    for (auto& [key, value] : object.items())
        if (!NamesOf<T>().count(key)) out[key] = value;
    return out;
}

// Compact output; the replace handler substitutes invalid UTF-8 instead of throwing, so a kept
// entry with bad bytes cannot stop a save.
std::string Dump(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// `object` is the text of a JSON object; the members are added before its closing brace.
void AppendMembers(std::string& object, const ojson& members) {
    if (members.empty()) return;
    object.pop_back();
    for (auto& [key, value] : members.items()) {
        // A size above 1 means something already follows the opening brace. Adding "x":1 to
        // {"id":3} gives {"id":3,"x":1}, while {} becomes {"x":1} with no leading comma.
        if (object.size() > 1) object += ',';
        grooble::json_record::AppendString(object, key);
        object += ':';
        object += Dump(value);
    }
    object += '}';
}

void ReadParts(const ojson& j, PartsMap& parts, const std::string& where, MonsterExtras& extras) {
    parts.clear();
    if (j.is_null()) return;
    if (!j.is_object()) throw RecordError(where + ": expected an object");
    for (auto& [key, item] : j.items()) {
        ObjectState type{};
        if (!EnumFromName(key, type)) {
            // A type name not in the enum is no error: its value is kept raw under its key and the
            // other parts are still read.
            extras.parts[key] = item;
            continue;
        }
        // A RecordError from here leaves a half-filled map, which does no harm because
        // ReadDataMixByEntry drops the whole monster and keeps its raw entry.
        grooble::json_record::ReadValue(nlohmann::json(item), parts[type], where + "." + key);
        ojson unknown = UnknownMembers<PartCharacterInfo>(item);
        if (!unknown.empty()) extras.partMembers[type] = std::move(unknown);
    }
}

struct MonsterReader {
    const ojson& j;
    const std::string& where;
    MonsterExtras& extras;
    template <class T>
    void operator()(const char* name, T& value) {
        auto it = j.find(name);
        // A missing member keeps its default, so an entry without "id" reads as id 0.
        if (it == j.end()) return;
        // The parts map needs its own path, since only ReadParts sorts unknown types and members
        // into the extras.
        if constexpr (std::is_same_v<T, PartsMap>) ReadParts(*it, value, where + "." + name, extras);
        else grooble::json_record::ReadValue(nlohmann::json(*it), value, where + "." + name);
    }
};

std::string PartsText(const PartsMap& parts, const MonsterExtras& extras) {
    std::string out = "{";
    for (const auto& [type, part] : parts) {
        if (out.size() > 1) out += ',';
        grooble::json_record::AppendString(out, EnumName(type));
        out += ':';
        std::string text = grooble::json_record::ToJson(part);
        if (auto it = extras.partMembers.find(type); it != extras.partMembers.end()) AppendMembers(text, it->second);
        out += text;
    }
    out += '}';
    // Unknown part types come after the known ones, so their order among the parts can differ from
    // the text that was read.
    AppendMembers(out, extras.parts);
    return out;
}

struct MonsterWriter {
    grooble::json_record::Writer w;
    const MonsterExtras& extras;
    template <class T>
    void operator()(const char* name, const T& value) {
        // PartsText returns finished JSON, so it goes in as RawJson; passed as a plain string it
        // would be a string value.
        if constexpr (std::is_same_v<T, PartsMap>) w(name, RawJson{PartsText(value, extras)});
        else w(name, value);
    }
};

std::string MonsterText(const CharactersMixInfo& monster, const MonsterExtras* extras) {
    if (!extras) return grooble::json_record::ToJson(monster);
    std::string out = "{";
    MonsterWriter writer{grooble::json_record::Writer(out), *extras};
    // Reflect is not const because reading shares it; the writer takes each value by const
    // reference, so the monster is not changed.
    const_cast<CharactersMixInfo&>(monster).Reflect(writer);
    out += '}';
    AppendMembers(out, extras->members);
    return out;
}

struct ListWriter {
    grooble::json_record::Writer w;
    const DataMixKept& kept;
    template <class T>
    void operator()(const char* name, const T& list) {
        if constexpr (std::is_same_v<T, std::vector<CharactersMixInfo>>) {
            std::string out = "[";
            size_t readable = 0, unread = 0;
            // Merges two ordered lists, with position counting the entries written. If stored
            // entry 1 of three was unread, the output is readable 0, the unread one, readable 1,
            // and a monster added since comes fourth.
            for (size_t position = 0; readable < list.size() || unread < kept.unread.size(); ++position) {
                if (position > 0) out += ',';
                if (unread < kept.unread.size() &&
                    (kept.unread[unread].position <= position || readable == list.size())) {
                    out += Dump(kept.unread[unread++].entry);
                } else {
                    // Extras are found by index in the list, so monsters that were read must keep
                    // their index for their extras to stay with them.
                    auto it = kept.extras.find(readable);
                    out += MonsterText(list[readable++], it == kept.extras.end() ? nullptr : &it->second);
                }
            }
            out += ']';
            w(name, RawJson{std::move(out)});
        } else {
            w(name, list);
        }
    }
};

}  // namespace

DataMixRead ReadDataMixByEntry(const std::string& text) {
    grooble::BasicJsonText<ojson> parsed = grooble::ParseOrderedJsonText(text);
    if (!parsed) throw RecordError("not valid JSON: " + parsed.error);
    const ojson& j = parsed.value;
    DataMixRead out;
    if (j.is_null()) {
        out.present = false;
        return out;
    }
    if (!j.is_object()) throw RecordError("$: expected an object");
    // Taken before the list is looked at, so unknown members are kept even when the list is
    // missing or null.
    out.kept.members = UnknownMembers<DataMix>(j);
    auto list = j.find("listCharacterMix");
    if (list == j.end() || list->is_null()) return out;
    if (!list->is_array()) throw RecordError("$.listCharacterMix: expected an array");
    out.data.listCharacterMix.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        const ojson& entry = (*list)[i];
        const std::string where = "$.listCharacterMix[" + std::to_string(i) + "]";
        // Fresh for each entry: when the read throws midway, the partial monster and its extras
        // are dropped together.
        CharactersMixInfo monster;
        MonsterExtras extras;
        try {
            if (!entry.is_object()) throw RecordError(where + ": expected an object");
            MonsterReader reader{entry, where, extras};
            monster.Reflect(reader);
            extras.members = UnknownMembers<CharactersMixInfo>(entry);
        } catch (const RecordError& e) {
            out.kept.unread.push_back({i, entry, e.what()});
            continue;
        }
        // The size before push_back is the index this monster is about to get. If entry 1 was
        // unread, entry 2 is stored under key 1, which is how ListWriter counts.
        if (!extras.members.empty() || !extras.parts.empty() || !extras.partMembers.empty())
            out.kept.extras[out.data.listCharacterMix.size()] = std::move(extras);
        out.data.listCharacterMix.push_back(std::move(monster));
    }
    return out;
}

std::string WriteDataMix(const DataMix& mix, const DataMixKept& kept) {
    if (kept.empty()) return grooble::json_record::ToJson(mix);
    std::string out = "{";
    ListWriter writer{grooble::json_record::Writer(out), kept};
    const_cast<DataMix&>(mix).Reflect(writer);
    out += '}';
    AppendMembers(out, kept.members);
    return out;
}

std::string UnreadMonstersText(const DataMixKept& kept) {
    std::string out = "{\"listCharacterMix\":[";
    for (size_t i = 0; i < kept.unread.size(); ++i) {
        if (i) out += ',';
        out += Dump(kept.unread[i].entry);
    }
    return out + "]}";
}

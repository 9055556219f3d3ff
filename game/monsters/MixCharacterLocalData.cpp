/*
 * Keeps the saved monsters in PlayerPrefs under KeyData(). OnLoad fills _data and kept_, and Save
 * writes the two together, so entries that did not read survive later additions. OnLoad has to
 * come before the first Save: with kept_ still empty, a save would overwrite such entries.
 * OnAddCharacterMix gives the new monster an id, appends it and saves.
 */
#include "game/monsters/MixCharacterLocalData.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "game/foundation/JsonRecord.h"

DataMix MixCharacterLocalData::DefaultData() {
    _data = DataMix{};
    Save(_data);
    return _data;
}

void MixCharacterLocalData::OnLoad(const std::string& path) {
    grooble::PlayerPrefs& prefs = Prefs();
    const std::string key = KeyData();
    if (!prefs.HasKey(key)) {
        _data = DefaultData();
        return;
    }
    // Read into a local, so a throw leaves _data and kept_ untouched for the fallback.
    DataMixRead read;
    try {
        read = ReadDataMixByEntry(prefs.GetString(key));
    } catch (const grooble::json_record::RecordError&) {
        PlayerPrefData::OnLoad(path);  // the record as a whole does not read: kept aside as such
        // Zero picks the notice without a number, since no monsters could be counted.
        prefs.Tell(UnreadNotice(0));
        return;
    }
    _data = std::move(read.data);
    kept_ = std::move(read.kept);
    if (!kept_.unread.empty()) KeepUnreadAside();
}

void MixCharacterLocalData::KeepUnreadAside() {
    grooble::PlayerPrefs& prefs = Prefs();
    const std::string key = KeyData(), prefix = key + ".corrupt-";
    const std::string text = UnreadMonstersText(kept_);
    std::string reasons;
    for (const UnreadMonster& m : kept_.unread) reasons += (reasons.empty() ? "" : "; ") + m.reason;
    // The same monsters failing again on the next start are already aside.
    std::string aside;
    // Here rfind at position 0 tests for the prefix. An earlier copy with exactly the same text is
    // reused, so repeated starts do not pile up copies.
    for (auto& [k, v] : prefs.entries())
        if (k.rfind(prefix, 0) == 0 && std::get_if<std::string>(&v) && std::get<std::string>(v) == text) aside = k;
    if (aside.empty()) {
        const std::string stamp =
            prefix + std::to_string(static_cast<long long>(grooble::Engine::Current()->time().WallClockNow()));
        aside = stamp;
        // A stamp already in use holds another text, so it is not overwritten: after
        // "…corrupt-1000" come "…corrupt-1000-2" and then "-3".
        for (int n = 2; prefs.HasKey(aside); ++n) aside = stamp + "-" + std::to_string(n);
        prefs.SetString(aside, text);
        prefs.Save();
    }
    const size_t count = kept_.unread.size();
    grooble::Log::Error("Stored data \"" + key + "\": " + std::to_string(count) +
                        (count == 1 ? " saved monster" : " saved monsters") + " could not be read (" + reasons +
                        "); kept in the record, with a copy as \"" + aside + "\"");
    prefs.Tell(UnreadNotice(kept_.unread.size()));
}

std::string MixCharacterLocalData::UnreadNotice(size_t count) {
    if (count == 0) return "The saved monsters could not be read. They are kept, not lost.";
    if (count == 1) return "1 saved monster could not be read. It is kept, not lost.";
    return std::to_string(count) + " saved monsters could not be read. They are kept, not lost.";
}

void MixCharacterLocalData::Save(DataMix dataValue) {
    _data = std::move(dataValue);
    grooble::PlayerPrefs& prefs = Prefs();
    prefs.SetString(KeyData(), WriteDataMix(_data, kept_));
    prefs.Save();
    OnSaveCompleted();
}

// Gives one more than the largest id in use, or 0 when there is none: list ids 0 and 4 with an
// unread 7 give 8.
int32_t MixCharacterLocalData::NextId() const {
    const auto& list = _data.listCharacterMix;
    // Ids of monsters this build could not read are still taken: a later build may read them.
    std::vector<int32_t> unreadIds;
    // An unread entry may be broken in any way, so its id counts only if it is present, an integer
    // and within int32_t.
    for (const UnreadMonster& m : kept_.unread)
        if (auto it = m.entry.find("id"); it != m.entry.end() && it->is_number_integer() &&
                                          grooble::json_record::FitsInteger<int32_t>(nlohmann::json(*it)))
            unreadIds.push_back(it->get<int32_t>());
    if (list.empty() && unreadIds.empty()) return 0;
    int32_t largest = std::numeric_limits<int32_t>::min();
    for (const auto& m : list) largest = std::max(largest, m.id);
    for (int32_t id : unreadIds) largest = std::max(largest, id);
    if (largest < std::numeric_limits<int32_t>::max()) return largest + 1;
    // A stored id at the top of the range: one more would wrap, so take the lowest free one.
    std::vector<int32_t> ids = unreadIds;
    ids.reserve(list.size() + unreadIds.size());
    for (const auto& m : list)
        if (m.id >= 0) ids.push_back(m.id);
    std::erase_if(ids, [](int32_t id) { return id < 0; });
    std::sort(ids.begin(), ids.end());
    int32_t id = 0;
    // Walks the sorted ids to the first gap. For 0, 1, 1, 3 and the maximum, id rises to 2, the
    // second 1 is passed over as smaller, and 3 ends the loop with 2.
    for (int32_t used : ids) {
        if (used > id) break;
        if (used == id) ++id;
    }
    return id;  // fewer monsters than ids, so one is always free below the largest
}

void MixCharacterLocalData::OnAddCharacterMix(CharactersMixInfo newCharacter) {
    // Replaces whatever id the caller passed, and is computed before the append so that the
    // incoming id does not count as taken.
    newCharacter.id = NextId();
    _data.listCharacterMix.push_back(std::move(newCharacter));
    Save(_data);
}

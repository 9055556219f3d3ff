// A persisted record: JSON text of `_data` under KeyData() in the preference store. Loads
// when the derived record's constructor calls OnLoad(""), writes through at once on Save.
// A stored text that does not read back is kept aside under "<key>.corrupt-<time>" and the
// default is used, so a broken save is never silently lost. Main thread only.
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/foundation/JsonRecord.h"

namespace DataLoader::Runtime::TarvixLocalData {

template <class T>
class PlayerPrefData {
public:
    virtual ~PlayerPrefData() = default;

    virtual T DefaultData() = 0;
    virtual std::string KeyData() = 0;

    virtual void OnLoad(const std::string& /*path*/) {
        grooble::PlayerPrefs& prefs = Prefs();
        const std::string key = KeyData();
        if (prefs.HasKey(key)) {
            std::string text = prefs.GetString(key);
            T loaded{};
            try {
                if (grooble::json_record::FromJson(text, loaded)) {
                    _data = std::move(loaded);
                } else {
                    _data = T{};  // the literal null: an absent value
                }
                return;
            } catch (const grooble::json_record::RecordError& e) {
                std::string aside =
                    key + ".corrupt-" +
                    std::to_string(static_cast<long long>(grooble::Engine::Current()->time().WallClockNow()));
                grooble::Log::Error("Stored data \"" + key + "\" could not be read (" + e.what() + "); kept it as \"" +
                                    aside + "\" and started from the default");
                prefs.SetString(aside, text);
                prefs.Save();
            }
        }
        _data = DefaultData();
    }

    virtual void Save(T dataValue) {
        _data = std::move(dataValue);
        grooble::PlayerPrefs& prefs = Prefs();
        prefs.SetString(KeyData(), grooble::json_record::ToJson(_data));
        prefs.Save();
        OnSaveCompleted();
    }

    virtual void OnSaveCompleted() {}

    const T& data() const { return _data; }

protected:
    static grooble::PlayerPrefs& Prefs() { return grooble::PlayerPrefs::Of(*grooble::Engine::Current()); }
    T _data{};
};

}  // namespace DataLoader::Runtime::TarvixLocalData

struct LocalDataKey {
    static constexpr const char* DATAMIXMONSTERS = "DataMixMonsters";
};

/*
 * Keeps typed values in memory and moves them to and from one JSON object through the backend. The
 * constructor loads everything once; after that the getters and setters touch only values_, and
 * nothing reaches the backend until Save is called. Loading and saving share status_: ReadOnly,
 * set while loading, blocks later saves, while SaveFailing ends with the next save that works.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"

namespace grooble {

PlayerPrefs::PlayerPrefs(std::unique_ptr<IPrefsBackend> backend) : backend_(std::move(backend)) { LoadFromBackend(); }

PlayerPrefs& PlayerPrefs::Of(Engine& engine) { return engine.RequireSubsystem<PlayerPrefs>("PlayerPrefs"); }

PlayerPrefs& PlayerPrefs::Install(Engine& engine, std::unique_ptr<IPrefsBackend> backend) {
    return engine.AddSubsystem(std::make_unique<PlayerPrefs>(std::move(backend)));
}

// ReadOnly lasts for the run, because Save returns before it could reset the status. SaveFailing
// goes back to Ok on success, so the sequence fail, fail, work, fail raises the notice twice.
void PlayerPrefs::Problem(Status status, std::string reason) {
    if (status_ == Status::Ok) noticePending_ = true;  // a new problem; a continuing one is not news
    status_ = status;
    statusReason_ = std::move(reason);
}

void PlayerPrefs::LoadFromBackend() {
    PrefsLoad loaded = backend_->Load();
    if (loaded.status == PrefsLoad::Status::Missing) return;
    if (loaded.status == PrefsLoad::Status::Unreadable) {
        Log::Error("Preferences cannot be read (" + loaded.error +
                   "); they are left untouched, defaults are used and nothing is saved this run");
        Problem(Status::ReadOnly, loaded.error);
        return;
    }
    JsonText parsed = ParseJsonText(loaded.text);
    nlohmann::json& j = parsed.value;
    if (!parsed || !j.is_object()) {
        // When the text was kept aside, the status stays Ok and the store starts empty, so the
        // next Save may write again.
        if (!backend_->QuarantineCorrupt(loaded.text))
            Problem(Status::ReadOnly, "the unreadable preferences could not be kept aside");
        return;
    }
    // Numbers an int or a float cannot hold would come back wrapped, or as infinity that saves as null.
    auto fitsInt = [](const nlohmann::json& v) {
        // Tested first because reading a huge unsigned value as int64_t would wrap:
        // 18446744073709551615 would turn into -1 and pass the range check below.
        if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
        const int64_t i = v.get<int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
    };
    // The bound is halfway between the largest float and 2^128. Below it a double rounds to a
    // finite float; from it upwards the conversion would give infinity.
    auto fitsFloat = [](const nlohmann::json& v) { return std::fabs(v.get<double>()) < 0x1.ffffffp+127; };
    for (auto& [key, v] : j.items()) {
        if (v.is_number_integer() && fitsInt(v)) values_[key] = v.get<int>();
        else if (v.is_number_float() && fitsFloat(v)) values_[key] = v.get<float>();
        else if (v.is_string()) values_[key] = v.get<std::string>();
        else Log::Error("Preference \"" + key + "\" has an unsupported value and was skipped");
    }
}

// Types are not converted: a key holding the float 3.0 gives defaultValue here, just like a
// missing key. The other getters follow the same rule.
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

// A set replaces the old value and its type, so after SetFloat on an int key GetInt returns its
// default.
void PlayerPrefs::SetInt(const std::string& key, int value) { values_[key] = value; }
void PlayerPrefs::SetFloat(const std::string& key, float value) { values_[key] = value; }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { values_[key] = value; }
bool PlayerPrefs::HasKey(const std::string& key) const { return values_.count(key) > 0; }
void PlayerPrefs::DeleteKey(const std::string& key) { values_.erase(key); }
void PlayerPrefs::DeleteAll() { values_.clear(); }

std::string PlayerPrefs::ToJson() const {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [key, v] : values_) {
        const std::string& name = key;  // Clang before 16 cannot capture a structured binding
        // The number format keeps the types apart: int 3 is written as 3 and float 3 as 3.0, which
        // LoadFromBackend reads back as int and float.
        std::visit([&](auto& x) { j[name] = x; }, v);
    }
    // A value set with bytes that are not UTF-8 is saved with U+FFFD in their place rather than
    // stopping the save with an exception.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool PlayerPrefs::Save() {
    if (status_ == Status::ReadOnly) return false;
    if (backend_->Save(ToJson())) {
        // Everything is on disk again, so a notice not shown yet would no longer be true.
        if (status_ == Status::SaveFailing) noticePending_ = false;
        status_ = Status::Ok;
        statusReason_.clear();
        return true;
    }
    Problem(Status::SaveFailing, "the last save failed");
    return false;
}

}  // namespace grooble

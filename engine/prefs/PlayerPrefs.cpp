#include "engine/prefs/PlayerPrefs.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace grooble {

PlayerPrefs::PlayerPrefs(std::unique_ptr<IPrefsBackend> backend) : backend_(std::move(backend)) { LoadFromBackend(); }

PlayerPrefs& PlayerPrefs::Of(Engine& engine) {
    if (auto* p = engine.GetSubsystem<PlayerPrefs>()) return *p;
    return Install(engine, std::make_unique<MemoryPrefsBackend>());
}

PlayerPrefs& PlayerPrefs::Install(Engine& engine, std::unique_ptr<IPrefsBackend> backend) {
    return engine.AddSubsystem(std::make_unique<PlayerPrefs>(std::move(backend)));
}

void PlayerPrefs::LoadFromBackend() {
    auto text = backend_->Load();
    if (!text) return;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        backend_->QuarantineCorrupt(*text);
        return;
    }
    for (auto& [key, v] : j.items()) {
        if (v.is_number_integer()) values_[key] = v.get<int>();
        else if (v.is_number_float()) values_[key] = v.get<float>();
        else if (v.is_string()) values_[key] = v.get<std::string>();
        else Log::Error("Preference \"" + key + "\" has an unsupported value and was skipped");
    }
}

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
        std::visit([&](auto& x) { j[name] = x; }, v);
    }
    return j.dump();
}

bool PlayerPrefs::Save() { return backend_->Save(ToJson()); }

}  // namespace grooble

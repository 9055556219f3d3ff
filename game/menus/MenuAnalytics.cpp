#include "game/menus/MenuAnalytics.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

// TRANSIENT: goes to the analytics clients of engine/services once they land.
void MenuAnalytics::LogEvent(const std::string& name, const Parameters& parameters) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& [k, v] : parameters) p[k] = v;
    grooble::Log::Info("analytics " + name + " " + p.dump());
}

void MenuAnalytics::ReportEvent(const std::string& name, const std::string& json) {
    grooble::Log::Info("analytics2 " + name + " " + json);
}

std::string MenuAnalytics::ClickModeJson(const std::string& mode) {
    nlohmann::ordered_json j;
    j["type"] = "click";
    j["mode"] = mode;
    return j.dump();
}

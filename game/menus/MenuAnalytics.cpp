#include "game/menus/MenuAnalytics.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

// The second analytics client has no interface in engine/services yet: until it has, the
// report is kept as a log line, so nothing is lost and tests can read it.
void MenuAnalytics::ReportEvent(const std::string& name, const std::string& json) {
    grooble::Log::Info("report event " + name + " " + json);
}

std::string MenuAnalytics::ClickModeJson(const std::string& mode) {
    nlohmann::ordered_json j;
    j["type"] = "click";
    j["mode"] = mode;
    return j.dump();
}

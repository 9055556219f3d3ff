/*
 * Sends named menu events with a JSON text to the second analytics client and builds the text for
 * mode clicks.
 */
#include "game/menus/MenuAnalytics.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"

void MenuAnalytics::ReportEvent(const std::string& name, const std::string& json) {
    grooble::Log::Info("report event " + name + " " + json);
    // With no current engine the event is only logged.
    if (grooble::Engine* engine = grooble::Engine::Current()) ReportEvent(*engine, name, json);
}

void MenuAnalytics::ReportEvent(grooble::Engine& engine, const std::string& name, const std::string& json) {
    grooble::Services::Of(engine).secondAnalytics().ReportEvent(name, json);
}

std::string MenuAnalytics::ClickModeJson(const std::string& mode) {
    nlohmann::ordered_json j;
    j["type"] = "click";
    j["mode"] = mode;
    // Indent -1 gives one compact line; replace swaps invalid UTF-8 for U+FFFD, where the default
    // handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

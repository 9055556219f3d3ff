// The menus' road to the second analytics client (Services::secondAnalytics): named events with
// a compact JSON object text. (The first client's events go through GameAnalytics.) Each report
// is also logged as "report event <name> <json>". Fire-and-forget. Main thread.
#pragma once
#include <string>

namespace grooble {
class Engine;
}

class MenuAnalytics {
public:
    // Sent through the current engine (Engine::Current()).
    static void ReportEvent(const std::string& name, const std::string& json);
    static void ReportEvent(grooble::Engine& engine, const std::string& name, const std::string& json);
    // {"type":"click","mode":<mode>}, keys in that order, the mode escaped as JSON text.
    static std::string ClickModeJson(const std::string& mode);
};

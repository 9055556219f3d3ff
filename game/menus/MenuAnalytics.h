// The menus' road to the second analytics client: named events with a JSON object text.
// (The first client's events go through GameAnalytics.) Fire-and-forget. Main thread.
#pragma once
#include <string>
#include <utility>
#include <vector>

class MenuAnalytics {
public:
    static void ReportEvent(const std::string& name, const std::string& json);
    // {"type":"click","mode":<mode>}, keys in that order, the mode escaped as JSON text.
    static std::string ClickModeJson(const std::string& mode);
};

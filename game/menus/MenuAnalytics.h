// The menus' road to the two analytics clients: named events with text parameters to the
// first, named events with a JSON object text to the second. Fire-and-forget. Main thread.
#pragma once
#include <string>
#include <utility>
#include <vector>

class MenuAnalytics {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;  // name -> text, in order
    static void LogEvent(const std::string& name, const Parameters& parameters);
    static void ReportEvent(const std::string& name, const std::string& json);
    // {"type":"click","mode":<mode>}, keys in that order, the mode escaped as JSON text.
    static std::string ClickModeJson(const std::string& mode);
};

#include "engine/services/Analytics.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

namespace grooble {

FileAnalytics::FileAnalytics(std::string path, std::function<double()> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

std::string FileAnalytics::Line(const std::string& name, const std::vector<AnalyticsParameter>& parameters,
                                double time) {
    nlohmann::ordered_json line;
    line["name"] = name;
    line["parameters"] = nlohmann::ordered_json::array();
    for (const auto& p : parameters) {
        nlohmann::ordered_json entry;
        entry["name"] = p.name;
        std::visit([&](const auto& v) { entry["value"] = v; }, p.value);
        line["parameters"].push_back(std::move(entry));
    }
    line["time"] = time;
    // Replace rather than throw on invalid UTF-8 in a name: an event is never worth a crash.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void FileAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    const std::string line = Line(name, parameters, clock_ ? clock_() : 0);
    Log::Info("analytics: " + line);
    if (path_.empty()) return;  // log only (the web build, or no file asked for)
    const std::string text = line + "\n";
    std::FILE* f = OpenOutputFile(path_, true);
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok && !failed_) {
        failed_ = true;  // once: a full disk would otherwise flood the log
        Log::Error("analytics: cannot append to " + path_ + "; events are dropped");
    }
    if (ok) failed_ = false;
}

}  // namespace grooble

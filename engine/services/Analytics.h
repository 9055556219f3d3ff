// The first analytics client: named events with ordered parameters, each a text or a double.
// FileAnalytics appends one JSON line per event to a file ({"name", "parameters": [{"name",
// "value"}...], "time"}); RecordingAnalytics keeps them for tests. Fire-and-forget: a failed
// write is logged once and the event dropped. Main thread only.
#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace grooble {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    bool operator==(const AnalyticsEvent&) const = default;
};

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

class FileAnalytics final : public IAnalytics {
public:
    // `clock` gives the event time in seconds since 1970 (the engine's wall clock). Every event is
    // logged; with a non-empty path it is also appended to that file as one JSON line.
    FileAnalytics(std::string path, std::function<double()> clock);
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
    const std::string& path() const { return path_; }
    // The line written for one event (without the newline).
    static std::string Line(const std::string& name, const std::vector<AnalyticsParameter>& parameters, double time);

private:
    std::string path_;
    std::function<double()> clock_;
    bool failed_ = false;
};

class RecordingAnalytics final : public IAnalytics {
public:
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override {
        events.push_back({name, parameters});
    }
    std::vector<AnalyticsEvent> events;
};

}  // namespace grooble

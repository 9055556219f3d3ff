// The second analytics client: ad-revenue records of its own type and named events with a
// compact JSON object text as payload. FileSecondAnalytics appends one JSON line per call to a
// file of the run ({"kind": "revenue" | "event", ..., "time"}) and logs it; the web backend
// writes the same line to the console and local storage; RecordingSecondAnalytics keeps the
// calls for tests. Fire-and-forget: a failed write is logged once and the record dropped.
// Main thread only.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace grooble {

struct AdRevenueRecord {
    double amount = 0;  // in `currency`
    std::string currency;
    std::string adNetwork;
    std::string adPlacementId;
    std::string adPlacementName;
    std::string adType;
    std::string adUnitId;
    std::string adUnitName;
    std::string precision;
    std::vector<std::pair<std::string, std::string>> payload;  // in insertion order
    bool operator==(const AdRevenueRecord&) const = default;
};

struct SecondAnalyticsEvent {
    std::string name;
    std::string json;  // a JSON object text
    bool operator==(const SecondAnalyticsEvent&) const = default;
};

class ISecondAnalytics {
public:
    virtual ~ISecondAnalytics() = default;
    virtual void ReportAdRevenue(const AdRevenueRecord& record) = 0;
    virtual void ReportEvent(const std::string& name, const std::string& json) = 0;

    // The JSON lines every local implementation writes (without the newline). A payload that is
    // not valid JSON is kept as a JSON string under "payloadText", so the line stays valid; a
    // non-finite amount is written as null.
    static std::string RevenueLine(const AdRevenueRecord& record, double time);
    static std::string EventLine(const std::string& name, const std::string& json, double time);
};

// Appends to `path` (empty: log only). `clock` gives seconds since 1970.
class FileSecondAnalytics final : public ISecondAnalytics {
public:
    FileSecondAnalytics(std::string path, std::function<double()> clock);
    void ReportAdRevenue(const AdRevenueRecord& record) override;
    void ReportEvent(const std::string& name, const std::string& json) override;
    const std::string& path() const { return path_; }

private:
    void Write(const std::string& line);
    std::string path_;
    std::function<double()> clock_;
    bool failed_ = false;
};

class RecordingSecondAnalytics final : public ISecondAnalytics {
public:
    void ReportAdRevenue(const AdRevenueRecord& record) override { revenues.push_back(record); }
    void ReportEvent(const std::string& name, const std::string& json) override { events.push_back({name, json}); }
    std::vector<AdRevenueRecord> revenues;
    std::vector<SecondAnalyticsEvent> events;
};

// Appends `line` and a newline to `path`; false when the file cannot be written.
bool AppendLine(const std::string& path, const std::string& line);

}  // namespace grooble

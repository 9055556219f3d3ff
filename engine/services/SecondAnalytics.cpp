/*
 * Turns ad-revenue records and named events into single JSON lines, logs them and appends them to
 * a file when a path is set. The static line builders take the time as an argument and touch no
 * state, while the reporting methods supply it from the clock, or 0 without one. The append helper
 * is also used by the file-backed notifications.
 */
#include "engine/services/SecondAnalytics.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

namespace grooble {

namespace {
using ojson = nlohmann::ordered_json;
// Invalid UTF-8 in a network name is replaced rather than thrown on: a record is never worth a crash.
std::string Dump(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }
}  // namespace

bool AppendLine(const std::string& path, const std::string& line) {
    const std::string text = line + "\n";
    std::FILE* f = OpenOutputFile(path, true);
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may reach the file only at close, so a failed close counts as a failed append
    // even after a full fwrite.
    if (f && std::fclose(f) != 0) ok = false;
    return ok;
}

std::string ISecondAnalytics::RevenueLine(const AdRevenueRecord& r, double time) {
    ojson line;
    line["kind"] = "revenue";
    // JSON has no notation for NaN or infinity; null keeps the rest of the record usable.
    if (std::isfinite(r.amount)) line["amount"] = r.amount;
    else line["amount"] = nullptr;
    line["currency"] = r.currency;
    line["adNetwork"] = r.adNetwork;
    line["adPlacementId"] = r.adPlacementId;
    line["adPlacementName"] = r.adPlacementName;
    line["adType"] = r.adType;
    line["adUnitId"] = r.adUnitId;
    line["adUnitName"] = r.adUnitName;
    line["precision"] = r.precision;
    // Set first so that a record without extra pairs still carries an empty object.
    line["payload"] = ojson::object();
    for (const auto& [k, v] : r.payload) line["payload"][k] = v;
    line["time"] = time;
    return Dump(line);
}

std::string ISecondAnalytics::EventLine(const std::string& name, const std::string& json, double time) {
    ojson line;
    line["kind"] = "event";
    line["name"] = name;
    // Parsing with exceptions off yields a discarded value for bad text. {"level":3} is nested
    // under "payload", while {level is kept word for word as a string under "payloadText".
    ojson payload = ojson::parse(json, nullptr, false);
    if (payload.is_discarded()) line["payloadText"] = json;
    else line["payload"] = std::move(payload);
    line["time"] = time;
    return Dump(line);
}

FileSecondAnalytics::FileSecondAnalytics(std::string path, std::function<double()> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

void FileSecondAnalytics::ReportAdRevenue(const AdRevenueRecord& record) {
    Write(RevenueLine(record, clock_ ? clock_() : 0));
}

void FileSecondAnalytics::ReportEvent(const std::string& name, const std::string& json) {
    Write(EventLine(name, json, clock_ ? clock_() : 0));
}

void FileSecondAnalytics::Write(const std::string& line) {
    Log::Info("second analytics: " + line);
    if (path_.empty()) return;
    const bool ok = AppendLine(path_, line);
    if (!ok && !failed_) Log::Error("second analytics: cannot append to " + path_ + "; records are dropped");
    failed_ = !ok;
}

}  // namespace grooble

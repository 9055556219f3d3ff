/*
 * Stands in for a phone's notification service by turning each request into one line of JSON,
 * which goes to the log and, when a path is set, to a file. Scheduled reminders also collect in a
 * pending list that only a cancel empties; nothing here shows them or drops them when their time
 * comes. Times come from the clock given at construction, or are 0 without one.
 */
#include "engine/services/Notifications.h"

#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/SecondAnalytics.h"

namespace grooble {

namespace {
using ojson = nlohmann::ordered_json;
// Indent -1 keeps the record on one line, and invalid UTF-8 in a title or text is replaced, where
// the default handler would throw.
std::string Dump(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }
const char* OriginName(PermissionRequest o) {
    return o == PermissionRequest::AtStartUp ? "start_up" : "player_gesture";
}
}  // namespace

std::string LocalTimeText(double secondsSince1970) {
    // floor rounds times before 1970 down too: -0.5 becomes -1, where a bare cast would give 0.
    const std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    return buffer;
}

FileNotifications::FileNotifications(std::string path, std::function<double()> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

void FileNotifications::Write(const std::string& line) {
    Log::Info("notifications: " + line);
    if (path_.empty()) return;
    const bool ok = AppendLine(path_, line);
    // Logs the first failure of a run only; a successful append clears the flag, so a later
    // failure is logged again.
    if (!ok && !failed_) Log::Error("notifications: cannot append to " + path_ + "; the schedule is not recorded");
    failed_ = !ok;
}

void FileNotifications::RequestPermission(PermissionRequest origin) {
    permission_ = NotificationPermission::Granted;
    ojson j;
    j["op"] = "request_permission";
    j["origin"] = OriginName(origin);
    j["answer"] = "granted";
    j["time"] = clock_ ? clock_() : 0;
    Write(Dump(j));
}

void FileNotifications::RegisterChannel(const NotificationChannel& c) {
    ojson j;
    j["op"] = "register_channel";
    j["id"] = c.id;
    j["name"] = c.name;
    j["description"] = c.description;
    j["importance"] = c.importance;
    j["time"] = clock_ ? clock_() : 0;
    Write(Dump(j));
}

std::string FileNotifications::ScheduleLine(const LocalNotification& n, double time) {
    ojson j;
    j["op"] = "schedule";
    j["title"] = n.title;
    j["text"] = n.text;
    j["fireTime"] = n.fireTime;
    j["fireTimeLocal"] = LocalTimeText(n.fireTime);
    j["channel"] = n.channelId;
    j["smallIcon"] = n.smallIcon;
    j["largeIcon"] = n.largeIcon;
    j["time"] = time;
    return Dump(j);
}

void FileNotifications::Schedule(const LocalNotification& n) {
    pending_.push_back(n);
    Write(ScheduleLine(n, clock_ ? clock_() : 0));
}

void FileNotifications::CancelAll() {
    // Read once, so the comparison below and the recorded time agree. With now at 100, a reminder
    // due at 100 is left out and one due at 160 is listed, yet both leave the pending list.
    const double now = clock_ ? clock_() : 0;
    ojson j;
    j["op"] = "cancel_all";
    j["cancelled"] = ojson::array();
    for (const LocalNotification& n : pending_) {
        if (n.fireTime <= now) continue;  // already shown by the phone: nothing left to withdraw
        ojson c;
        c["title"] = n.title;
        c["text"] = n.text;
        c["fireTime"] = n.fireTime;
        c["channel"] = n.channelId;
        j["cancelled"].push_back(std::move(c));
    }
    j["time"] = now;
    pending_.clear();
    Write(Dump(j));
}

}  // namespace grooble

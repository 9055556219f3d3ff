// The phone's local-notification service as the game sees it: permission, one channel, and
// reminders scheduled at a wall-clock time and cancelled all at once. FileNotifications (the
// headless and desktop build) writes every call as one JSON line to a file of the run and keeps
// the pending schedule; the web backend uses the browser's Notification API; the recording
// fake keeps the calls for tests. Main thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace grooble {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // the service's scale: 3 = default
    bool operator==(const NotificationChannel&) const = default;
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    double fireTime = 0;  // seconds since 1970
    std::string channelId;
    bool operator==(const LocalNotification&) const = default;
};

enum class NotificationPermission { NotAsked, Granted, Denied };

// Who asks for the permission: browsers refuse (or penalise) a request without a player's gesture.
enum class PermissionRequest { AtStartUp, FromPlayerGesture };

class INotifications {
public:
    virtual ~INotifications() = default;
    virtual NotificationPermission Permission() const = 0;
    virtual void RequestPermission(PermissionRequest origin) = 0;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual void Schedule(const LocalNotification& notification) = 0;
    virtual void CancelAll() = 0;
};

// Grants every request at once (the player of this machine is asked nothing). `path` empty:
// log only. `clock` gives seconds since 1970 (the time written with each line).
class FileNotifications final : public INotifications {
public:
    FileNotifications(std::string path, std::function<double()> clock);
    NotificationPermission Permission() const override { return permission_; }
    void RequestPermission(PermissionRequest origin) override;
    void RegisterChannel(const NotificationChannel& channel) override;
    void Schedule(const LocalNotification& notification) override;
    void CancelAll() override;
    const std::vector<LocalNotification>& pending() const { return pending_; }
    const std::string& path() const { return path_; }

    static std::string ScheduleLine(const LocalNotification& n, double time);

private:
    void Write(const std::string& line);
    std::string path_;
    std::function<double()> clock_;
    NotificationPermission permission_ = NotificationPermission::NotAsked;
    std::vector<LocalNotification> pending_;
    bool failed_ = false;
};

class RecordingNotifications final : public INotifications {
public:
    NotificationPermission Permission() const override { return permission; }
    void RequestPermission(PermissionRequest origin) override { requests.push_back(origin); }
    void RegisterChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
    void Schedule(const LocalNotification& n) override {
        scheduled.push_back(n);
        calls.push_back("schedule");
    }
    void CancelAll() override {
        scheduled.clear();
        ++cancels;
        calls.push_back("cancel_all");
    }
    NotificationPermission permission = NotificationPermission::NotAsked;
    std::vector<PermissionRequest> requests;
    std::vector<NotificationChannel> channels;
    std::vector<LocalNotification> scheduled;  // pending since the last cancel
    std::vector<std::string> calls;            // "schedule" / "cancel_all", in order
    int cancels = 0;
};

// "2026-01-01T14:37:00" in the machine's local time (what the player's clock would show).
std::string LocalTimeText(double secondsSince1970);

}  // namespace grooble

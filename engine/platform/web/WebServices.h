// The web backend's outside clients: HTTP GET through fetch, vibration through
// navigator.vibrate, open-URL through window.open (a new tab), the second analytics client on
// the console and local storage, and reminders on the Notification API (docs/services.md). Results of fetch are queued by the page and
// delivered from Poll (the engine frame), never from inside Get. Owned by the web platform;
// main thread only.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/services/Http.h"
#include "engine/services/Notifications.h"
#include "engine/services/SecondAnalytics.h"
#include "engine/services/OpenUrl.h"
#include "engine/services/Vibration.h"

namespace grooble::web {

class FetchHttpClient final : public IHttpClient {
public:
    explicit FetchHttpClient(double timeoutSeconds = 10) : timeout_(timeoutSeconds) {}
    ~FetchHttpClient() override;
    void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;
    void Poll() override;
    size_t pending() const { return pending_.size(); }

private:
    double timeout_;
    std::map<int, std::function<void(const HttpResult&)>> pending_;
};

class WebVibration final : public IVibration {
public:
    void Vibrate(int64_t milliseconds) override;
    void Cancel() override;
};

class WebUrlOpener final : public IUrlOpener {
public:
    void Open(const std::string& url) override;
};

// Every record as one JSON line on the console ("grooble analytics2: ...") and appended to the
// list under local storage key "grooble.analytics2" (the latest kKeptRecords; a full storage
// drops the oldest half, then the record, with a console warning). window.grooble.analytics2()
// returns the list.
class WebSecondAnalytics final : public ISecondAnalytics {
public:
    static constexpr int kKeptRecords = 500;
    explicit WebSecondAnalytics(std::function<double()> clock);
    void ReportAdRevenue(const AdRevenueRecord& record) override;
    void ReportEvent(const std::string& name, const std::string& json) override;

private:
    std::function<double()> clock_;
};

// Reminders through the browser: the permission is asked only for a player's gesture (a request
// at start-up is left unasked: browsers refuse or penalise it); scheduled reminders wait on page
// timers and, when due while the page is hidden or unfocused, are shown by the page's service
// worker (a plain Notification without one); shown reminders are withdrawn when the page gets
// the focus back; a reminder due while the game is in use is not shown. Nothing fires while
// the browser is closed. window.grooble.reminders() returns the schedule.
class WebNotifications final : public INotifications {
public:
    WebNotifications();
    NotificationPermission Permission() const override;
    void RequestPermission(PermissionRequest origin) override;
    void RegisterChannel(const NotificationChannel& channel) override;
    void Schedule(const LocalNotification& notification) override;
    void CancelAll() override;
};

}  // namespace grooble::web

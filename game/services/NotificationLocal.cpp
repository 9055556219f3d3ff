/*
 * Rebuilds the whole reminder plan each time the application loses focus. ScheduleHours turns the
 * hours of the day into delays from the current hour, and ScheduleReminders passes each delay to
 * NotificationAndroid after clearing the old plan. Start prepares the permission and the channel
 * that those reminders need.
 */
#include "game/services/NotificationLocal.h"

#include <cmath>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/services/NotificationAndroid.h"

// With timePan {9, 20}, two days and H = 14, today skips 9 and gives 6, and tomorrow gives 24 + 9
// - 14 = 19 and 24 + 20 - 14 = 30, so the result is {6, 19, 30}.
std::vector<int> NotificationLocal::ScheduleHours(const std::vector<int>& timePan, int numberRepeatDays, int H) {
    std::vector<int> out;
    for (int d = 0; d < numberRepeatDays; ++d)
        for (int h : timePan) {
            if (d == 0) {
                // The comparison is strict: a reminder for the current hour would have a delay of
                // 0 and is left out.
                if (H < h) out.push_back(h - H);
            } else {
                // Stays positive for hours 0 to 23: the tightest case, h = 0 with H = 23 on day 1,
                // gives 1.
                out.push_back(24 * d + h - H);
            }
        }
    return out;
}

void NotificationLocal::Awake() {
    if (!notificationAndroid) notificationAndroid = gameObject().GetComponent<NotificationAndroid>();
}

void NotificationLocal::Start() {
    NotificationAndroid* android = notificationAndroid.Get();
    if (!android) {
        grooble::Log::Error("NotificationAndroid == null");
        return;
    }
    android->RequestAuthorization();
    android->RegisterNotificationsChanel();
}

void NotificationLocal::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) ScheduleReminders();
}

bool NotificationLocal::remindersOn() { return grooble::PlayerPrefs::Of(engine()).GetInt(kRemindersKey, 1) != 0; }

// Only stores the choice; reminders already queued stay until the next ScheduleReminders cancels
// them.
void NotificationLocal::SetRemindersOn(bool on) {
    auto& prefs = grooble::PlayerPrefs::Of(engine());
    prefs.SetInt(kRemindersKey, on ? 1 : 0);
    prefs.Save();
}

int NotificationLocal::LocalHour() {
    if (currentHour) return currentHour();
    const std::time_t t = static_cast<std::time_t>(std::floor(engine().time().WallClockNow()));
    std::tm tm{};
    // If the conversion fails, the hour counts as 0, which keeps all later hours of today in the
    // plan.
    return localtime_r(&t, &tm) ? tm.tm_hour : 0;
}

void NotificationLocal::ScheduleReminders() {
    NotificationAndroid* android = notificationAndroid.Get();
    if (!android) {
        grooble::Log::Error("NotificationAndroid == null");
        return;
    }
    // Cancelling before adding keeps repeated focus losses from piling up duplicates.
    android->CancelAllNotifications();
    if (numberRepeatDays < 1 || !remindersOn()) return;
    for (int hours : ScheduleHours(timePan, numberRepeatDays, LocalHour())) android->SendNotification(kTitle, hours);
}

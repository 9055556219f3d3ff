// Decides when reminders fire: on every loss of the application's focus it cancels all pending
// reminders and schedules "Hey Hey" at each hour of timePan (in order) on each of
// numberRepeatDays days, counting today (today only the hours still ahead), from the current
// local hour. Nothing happens when the focus comes back. The player's Reminders switch
// ("IsOnReminders", 1 unless switched off) can stop the scheduling; the cancel always runs.
// A scene component; main thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class NotificationAndroid;

class NotificationLocal : public grooble::Component {
public:
    static constexpr const char* kTitle = "Hey Hey";
    static constexpr const char* kRemindersKey = "IsOnReminders";
    static constexpr const char* kHoursSetting = "reminderHours";
    static constexpr const char* kDaysSetting = "reminderDays";

    grooble::Ref<NotificationAndroid> notificationAndroid;
    std::vector<int> timePan;  // hours of the day, in scheduling order
    int numberRepeatDays = 0;
    // The current local hour (0-23); the machine's local time of the engine's wall clock unless
    // a test sets it.
    std::function<int()> currentHour;

    // The delays in whole hours for current hour H, in scheduling order.
    static std::vector<int> ScheduleHours(const std::vector<int>& timePan, int numberRepeatDays, int H);
    void ScheduleReminders();
    bool remindersOn();
    void SetRemindersOn(bool on);

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    int LocalHour();
};

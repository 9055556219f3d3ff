/*
 * Creates the objects for mediation, attribution, rating and reminders, each marked to outlive
 * scene loads before its component is added. The two reminder components share one object: one
 * decides when to schedule, the other talks to the notification service. The link between them and
 * the schedule values are filled in here, after both exist.
 */
#include "game/services/OutsideServices.h"

#include "engine/core/Log.h"
#include "engine/services/Settings.h"
#include "game/services/AppRating.h"
#include "game/services/AttributionTracker.h"
#include "game/services/MediationPartner.h"
#include "game/services/NotificationAndroid.h"
#include "game/services/NotificationLocal.h"
#include "game/services/TimeToOpenRating.h"

using namespace grooble;

namespace {

GameObject& ServiceObject(Engine& e, const char* name) {
    GameObject& g = e.CreateObject({.name = name});
    e.DontDestroyOnLoad(g);
    return g;
}

// The designers' values of the reminder schedule, from the settings; a bad shape is named.
void ReadReminderSettings(Engine& e, NotificationLocal& local) {
    const nlohmann::json& values = Settings::Of(e).values();
    if (auto it = values.find(NotificationLocal::kHoursSetting); it != values.end()) {
        if (it->is_array()) {
            // Order and duplicates are kept. A bad entry is logged and skipped without losing the
            // rest: [9, 7.5, 20] leaves 9 and 20.
            for (const auto& h : *it)
                if (h.is_number_integer()) local.timePan.push_back(h.get<int>());
                else
                    Log::Error(std::string("settings.json: ") + NotificationLocal::kHoursSetting + ": " + h.dump() +
                               " is not a whole hour");
        } else {
            Log::Error(std::string("settings.json: ") + NotificationLocal::kHoursSetting + " must be a list of hours");
        }
    }
    // With the setting absent the count falls back to 0 days.
    local.numberRepeatDays = static_cast<int>(Settings::Of(e).GetNumber(NotificationLocal::kDaysSetting, 0));
}

}  // namespace

void BuildOutsideServices(Engine& e) {
    ServiceObject(e, "MediationPartner").AddComponent<MediationPartner>();
    ServiceObject(e, "AttributionTracker").AddComponent<AttributionTracker>();
    ServiceObject(e, "AppRating").AddComponent<AppRating>();
    GameObject& reminders = ServiceObject(e, "Notifications");
    auto& android = reminders.AddComponent<NotificationAndroid>();
    auto& local = reminders.AddComponent<NotificationLocal>();
    local.notificationAndroid = &android;
    ReadReminderSettings(e, local);
}

// Adds the host only; the countdown itself is created later, when the bar is shown again.
void AddRatingCountdown(GameObject& playerBar) { playerBar.AddComponent<RatingCountdownHost>(); }

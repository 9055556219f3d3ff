/*
 * Passes permission, channel and scheduling requests on to the engine's notification service,
 * which it looks up anew on each call. It keeps no record of what it scheduled, so cancelling
 * clears the service's whole list. SendNotification refers to the channel by the id that
 * RegisterNotificationsChanel registers, so the two must keep using the same constant.
 */
#include "game/services/NotificationAndroid.h"

#include "engine/core/Engine.h"
#include "engine/services/Services.h"

using grooble::Services;

NotificationAndroid::NotificationAndroid()
    : notifications{"Come And Mix Some Catchy Tunes With us!", "Feel the beat! Come back now!",
                    "Your rhythm awaits, join now!",           "The music needs you, tap in!",
                    "Rhythm calling, don\u2019t miss out!",    "New levels are available, Let's play!"} {}

void NotificationAndroid::Awake() { engine().DontDestroyOnLoad(gameObject()); }

grooble::NotificationPermission NotificationAndroid::Permission() {
    return Services::Of(engine()).notifications().Permission();
}

void NotificationAndroid::RequestAuthorization() {
    auto& client = Services::Of(engine()).notifications();
    if (client.Permission() != grooble::NotificationPermission::Granted)
        client.RequestPermission(grooble::PermissionRequest::AtStartUp);
}

// Differs from the start-up request only in the reason it passes; the permission is read afresh,
// so a call after a grant asks nothing.
void NotificationAndroid::RequestAuthorizationFromGesture() {
    auto& client = Services::Of(engine()).notifications();
    if (client.Permission() != grooble::NotificationPermission::Granted)
        client.RequestPermission(grooble::PermissionRequest::FromPlayerGesture);
}

void NotificationAndroid::RegisterNotificationsChanel() {
    Services::Of(engine()).notifications().RegisterChannel(
        {kChannelId, kChannelName, kChannelDescription, kChannelImportance});
}

void NotificationAndroid::SendNotification(const std::string& title, int fireTimeHour) {
    grooble::LocalNotification n;
    n.title = title;
    n.text = notifications[static_cast<size_t>(engine().random().Range(0, int(notifications.size())))];
    n.smallIcon = kSmallIcon;
    n.largeIcon = kLargeIcon;
    // The product is a double, so no int can overflow: 5 hours adds 18000 seconds to the wall
    // clock.
    n.fireTime = engine().time().WallClockNow() + fireTimeHour * kSecondsPerHour;
    n.channelId = kChannelId;
    Services::Of(engine()).notifications().Schedule(n);
}

void NotificationAndroid::CancelAllNotifications() { Services::Of(engine()).notifications().CancelAll(); }

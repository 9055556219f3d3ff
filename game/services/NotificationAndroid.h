// The thin layer over the local-notification service (Services::notifications): the permission,
// the one channel ("default_chanel" / "Default Chanel" / "Full Lives") and one reminder at a
// time, due a whole number of hours from now with one of six texts at random (the engine's
// seeded generator). A scene component that survives scene loads; main thread only.
#pragma once
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/Notifications.h"

class NotificationAndroid : public grooble::Component {
public:
    static constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";
    static constexpr const char* kChannelId = "default_chanel";
    static constexpr const char* kChannelName = "Default Chanel";
    static constexpr const char* kChannelDescription = "Full Lives";
    static constexpr int kChannelImportance = 3;  // default
    static constexpr const char* kSmallIcon = "icon_1";
    static constexpr const char* kLargeIcon = "icon_2";
    static constexpr double kSecondsPerHour = 3600;

    std::array<std::string, 6> notifications;

    NotificationAndroid();
    // Asks only when the permission is missing; at start-up the web backend leaves the asking
    // to a player's gesture (RequestAuthorizationFromGesture, the settings' Reminders switch).
    void RequestAuthorization();
    void RequestAuthorizationFromGesture();
    void RegisterNotificationsChanel();
    void SendNotification(const std::string& title, int fireTimeHour);
    void CancelAllNotifications();
    grooble::NotificationPermission Permission();

protected:
    void Awake() override;
};

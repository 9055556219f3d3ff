// The scene objects of the outside services that the loading scene creates beside the ad
// facade: MediationPartner, AttributionTracker, AppRating and the reminders (NotificationAndroid
// with NotificationLocal, timePan and numberRepeatDays from the settings "reminderHours" and
// "reminderDays"); and the rating countdown's host on the home menu's player bar. Each service
// object survives scene loads. Main thread.
#pragma once
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void BuildOutsideServices(grooble::Engine& engine);
void AddRatingCountdown(grooble::GameObject& playerBar);

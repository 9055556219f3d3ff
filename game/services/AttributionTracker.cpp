/*
 * Reads the package identifier and the app id from the settings, starts the attribution client
 * with them, and logs out when the component goes. Unusable values are reported in the log, but
 * initialisation still goes ahead with them.
 */
#include "game/services/AttributionTracker.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"

// Comparing with '0' and '9' directly rejects signs, spaces and letters whatever the locale; an
// empty id already fails on length.
bool AttributionTracker::IsValidAppId(std::string_view id) {
    return id.size() == kAppIdLength && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void AttributionTracker::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    auto& settings = grooble::Settings::Of(engine());
    grooble::AttributionConfig config;
    config.packageIdentifier = settings.GetString(kPackageSetting);
    config.appId = settings.GetString(kAppIdSetting);
    if (config.packageIdentifier.empty())
        grooble::Log::Error(std::string("settings.json: ") + kPackageSetting + " is missing");
    if (!IsValidAppId(config.appId))
        grooble::Log::Error(std::string("settings.json: ") + kAppIdSetting + " must be 19 digits");
    grooble::Services::Of(engine()).attribution().Initialize(config);
    started_ = true;
}

void AttributionTracker::OnDestroy() {
    // Logs out only if Awake reached Initialize, and clearing the flag keeps a repeated call from
    // logging out twice.
    if (started_) grooble::Services::Of(engine()).attribution().LogOut();
    started_ = false;
}

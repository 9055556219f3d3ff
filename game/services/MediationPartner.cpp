/*
 * Switches the process to the "C" locale, then starts the partner ad network with the application
 * id and display name, and logs the outcome.
 */
#include "game/services/MediationPartner.h"

#include <clocale>
#include <locale>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"

// Both calls matter: the first covers C functions such as printf and strtod, the second C++
// streams created afterwards. One and a half is then written "1.5", never "1,5".
void MediationPartner::SetInvariantCulture() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
}

void MediationPartner::Awake() {
    SetInvariantCulture();
    auto& settings = grooble::Settings::Of(engine());
    if (appId.empty()) appId = settings.GetString(kAppIdSetting);
    if (appId.empty()) grooble::Log::Error(std::string("settings.json: ") + kAppIdSetting + " is missing");

    grooble::PartnerConfiguration config;
    config.appId = appId;
    config.debugLogging = true;
    config.userData.emplace_back("app_name", settings.GetString(kDisplayNameSetting));

    auto& partner = grooble::Services::Of(engine()).partnerAdNetwork();
    // Subscribed before Initialize so that an immediate result is logged too. The handler captures
    // nothing, so it does not depend on this component's lifetime.
    partner.SubscribeInitFinished([](bool result, int errorCode, const std::string& message) {
        grooble::Log::Info("result = " + std::string(result ? "True" : "False") +
                           ", error code = " + std::to_string(errorCode) + ", message = " + message);
    });
    partner.Initialize(config);
}

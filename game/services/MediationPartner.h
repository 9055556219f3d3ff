// Start-up of the partner ad network beside the mediation client. It also puts the whole
// process on the invariant ("C") number culture, so every number written or parsed uses "." as
// decimal separator whatever the phone's language. The application id ("adPartnerAppId") and
// the display name sent as "app_name" ("appDisplayName") are settings. A scene component;
// main thread only.
#pragma once
#include <string>

#include "engine/core/Component.h"

class MediationPartner : public grooble::Component {
public:
    static constexpr const char* kAppIdSetting = "adPartnerAppId";
    static constexpr const char* kDisplayNameSetting = "appDisplayName";

    std::string appId;  // taken from the settings when not set in the scene

    // The process-wide invariant culture for C and C++ number formatting and parsing.
    static void SetInvariantCulture();

protected:
    void Awake() override;
};

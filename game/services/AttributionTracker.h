// Starts the marketing-attribution client when created, with the app's package identifier
// ("appPackageId") and the attribution service's app id ("attributionAppId", 19 digits), and
// logs out of it when destroyed. A scene component that survives scene loads; main thread only.
#pragma once
#include <string_view>

#include "engine/core/Component.h"

class AttributionTracker : public grooble::Component {
public:
    static constexpr const char* kPackageSetting = "appPackageId";
    static constexpr const char* kAppIdSetting = "attributionAppId";
    static constexpr size_t kAppIdLength = 19;

    static bool IsValidAppId(std::string_view id);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool started_ = false;
};

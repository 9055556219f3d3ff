// The stage's road to the outside services: analytics events through the first analytics
// client, and rewarded ads through the ad facade MaxAdsManager. Fire-and-forget.
// Main thread only.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

class StageServices {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;  // name -> text value, in order

    static void LogEvent(grooble::Engine& engine, const std::string& name, const Parameters& parameters);
    // Asks the ad facade for a rewarded ad; `reward` runs only when the view pays out.
    // The music player bar: shown again (playlist resumed) when the stage is left.
    static void ShowPlayerBar(bool show);
    // Shows the popup of that class through the popup layer.
    static void ShowPopup(const std::string& popupClass);
    static void ShowRewardAds(std::function<void()> reward, std::function<void()> dismiss, const std::string& placement);
};

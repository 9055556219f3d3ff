#include "game/stage/StageServices.h"

#include "engine/core/Log.h"

// TRANSIENT: wired to the analytics client and MaxAdsManager once they land.
void StageServices::LogEvent(grooble::Engine&, const std::string& name, const Parameters&) {
    grooble::Log::Info("analytics " + name);
}

void StageServices::ShowRewardAds(std::function<void()>, std::function<void()>, const std::string&) {}

void StageServices::ShowPlayerBar(bool) {}
void StageServices::ShowPopup(const std::string&) {}

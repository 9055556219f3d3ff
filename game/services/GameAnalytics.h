// The analytics events the game sends to the first analytics client, with their exact names
// and parameters (one function per event, so a name is spelt in one place). Fire-and-forget
// through Services::Of(engine).analytics(). Static helpers; main thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/services/AdMediation.h"
#include "engine/services/Analytics.h"

class GameAnalytics {
public:
    static constexpr const char* kAdPlatformSetting = "adPlatformName";

    static void LogEvent(grooble::Engine& engine, const std::string& name,
                         const std::vector<grooble::AnalyticsParameter>& parameters);

    // "click_mix_monster" / "click_mix_beats", "click_mob" = "click_mob": the home menu's buttons.
    static void ClickMixMonster(grooble::Engine& engine);
    static void ClickMixBeats(grooble::Engine& engine);
    // "click_mob" + modeId (no separator), "click_mob" = "click_mob": a level chosen in the mode list.
    static void ClickMob(grooble::Engine& engine, const std::string& modeId);
    // "click_reset", "click_reset" = "click_reset": the reset button of either stage.
    static void ClickReset(grooble::Engine& engine);
    // "click_reward_" + id, "click_ads_reward" = "click_ads_reward": a locked character's ad button.
    static void ClickReward(grooble::Engine& engine, const std::string& characterId);
    // "complete_reward_" + id, "complete_reward" = "complete_reward": unlocked by a rewarded view.
    static void CompleteReward(grooble::Engine& engine, const std::string& characterId);
    // "ad_impression" with its six parameters, "currency" last: a rewarded impression was paid.
    // "ad_platform" is the setting adPlatformName.
    static void AdImpression(grooble::Engine& engine, const grooble::AdInfo& info);
};

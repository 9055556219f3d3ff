/*
 * Turns game actions into analytics events with fixed names and parameters. The click and reward
 * functions go through Flag, which builds a single parameter, while AdImpression builds its own
 * list. Both ways end in LogEvent, the one place here that touches the analytics client.
 */
#include "game/services/GameAnalytics.h"

#include "engine/services/Services.h"
#include "engine/services/Settings.h"

using grooble::AnalyticsParameter;

namespace {
// The events whose one parameter repeats a fixed text as name and value.
void Flag(grooble::Engine& engine, const std::string& name, const char* parameter) {
    GameAnalytics::LogEvent(engine, name, {AnalyticsParameter{parameter, std::string(parameter)}});
}
}  // namespace

void GameAnalytics::LogEvent(grooble::Engine& engine, const std::string& name,
                             const std::vector<AnalyticsParameter>& parameters) {
    grooble::Services::Of(engine).analytics().LogEvent(name, parameters);
}

void GameAnalytics::ClickMixMonster(grooble::Engine& engine) { Flag(engine, "click_mix_monster", "click_mob"); }
void GameAnalytics::ClickMixBeats(grooble::Engine& engine) { Flag(engine, "click_mix_beats", "click_mob"); }
// The id follows the name directly, so mode "3" gives "click_mob3", whereas the reward events put
// an underscore before theirs. Changing either form would split the event's history under two
// names.
void GameAnalytics::ClickMob(grooble::Engine& engine, const std::string& modeId) {
    Flag(engine, "click_mob" + modeId, "click_mob");
}
void GameAnalytics::ClickReset(grooble::Engine& engine) { Flag(engine, "click_reset", "click_reset"); }
void GameAnalytics::ClickReward(grooble::Engine& engine, const std::string& characterId) {
    Flag(engine, "click_reward_" + characterId, "click_ads_reward");
}
void GameAnalytics::CompleteReward(grooble::Engine& engine, const std::string& characterId) {
    Flag(engine, "complete_reward_" + characterId, "complete_reward");
}

// The revenue is passed on exactly as the mediation client reported it; "USD" is a fixed label and
// no conversion takes place.
void GameAnalytics::AdImpression(grooble::Engine& engine, const grooble::AdInfo& info) {
    LogEvent(engine, "ad_impression",
             {{"ad_platform", grooble::Settings::Of(engine).GetString(kAdPlatformSetting)},
              {"ad_source", info.networkName},
              {"ad_unit_name", info.adUnitIdentifier},
              {"ad_format", info.adFormat},
              {"value", info.revenue},
              {"currency", std::string("USD")}});
}

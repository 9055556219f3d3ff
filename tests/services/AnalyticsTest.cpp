/*
 * Pins down the analytics the game sends and the way they reach a file. The table test fires one
 * game action at a recording sink installed in the engine's services, then compares the single
 * recorded event, name and parameters together, with the expected one. The file tests use the file
 * sink directly, with a clock passed in as a function so that the timestamps are exact. They cover
 * the line format, the parameter order and a path that cannot be written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/setup/Subsystems.h"
#include "game/services/GameAnalytics.h"

namespace {

using namespace grooble;

// One row of the table: the action to fire at an engine and the one event it must produce. The
// label becomes the test's name.
struct EventCase {
    const char* label;
    std::function<void(Engine&)> fire;
    AnalyticsEvent expected;
};

class GameEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(GameEvents, HaveTheirExactNamesAndParameters) {
    StandardEngine engine;
    auto rec = std::make_unique<RecordingAnalytics>();
    // The plain pointer is taken before the move, which leaves rec empty; the services own the
    // recorder from then on.
    auto* analytics = rec.get();
    Services::Of(engine).SetAnalytics(std::move(rec));
    GetParam().fire(engine);
    // Exactly one event is required, so an action that logs twice fails here, and an action that
    // logs nothing stops before events[0] is read.
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0], GetParam().expected);
}

// Builds an event whose single parameter has its own name as its value: Flag("click_reset",
// "click_reset") carries click_reset = "click_reset".
AnalyticsEvent Flag(std::string name, std::string parameter) { return {std::move(name), {{parameter, parameter}}}; }

// The names are compared to the letter: the mode follows click_mob with no separator, as in
// click_mobsunny_park, while a reward's id follows an underscore, as in click_reward_sp_kick.
INSTANTIATE_TEST_SUITE_P(
    Table, GameEvents,
    ::testing::Values(EventCase{"mix_monster", [](Engine& e) { GameAnalytics::ClickMixMonster(e); },
                                Flag("click_mix_monster", "click_mob")},
                      EventCase{"mix_beats", [](Engine& e) { GameAnalytics::ClickMixBeats(e); },
                                Flag("click_mix_beats", "click_mob")},
                      EventCase{"mode", [](Engine& e) { GameAnalytics::ClickMob(e, "sunny_park"); },
                                Flag("click_mobsunny_park", "click_mob")},
                      EventCase{"reset", [](Engine& e) { GameAnalytics::ClickReset(e); },
                                Flag("click_reset", "click_reset")},
                      EventCase{"reward", [](Engine& e) { GameAnalytics::ClickReward(e, "sp_kick"); },
                                Flag("click_reward_sp_kick", "click_ads_reward")},
                      EventCase{"complete", [](Engine& e) { GameAnalytics::CompleteReward(e, "sp_kick"); },
                                Flag("complete_reward_sp_kick", "complete_reward")},
                      EventCase{"impression",
                                [](Engine& e) {
                                    // The platform's name is set here because it comes from the
                                    // settings; the other expected values are either fields of the
                                    // AdInfo below or the fixed currency.
                                    Settings::Of(e).Set("adPlatformName", "LocalMediation");
                                    AdInfo info;
                                    info.networkName = "";
                                    info.adUnitIdentifier = "0123456789abcdef";
                                    info.adFormat = "REWARDED";
                                    info.revenue = 0.0125;
                                    GameAnalytics::AdImpression(e, info);
                                },
                                AnalyticsEvent{"ad_impression",
                                               {{"ad_platform", std::string("LocalMediation")},
                                                {"ad_source", std::string("")},
                                                {"ad_unit_name", std::string("0123456789abcdef")},
                                                {"ad_format", std::string("REWARDED")},
                                                {"value", 0.0125},
                                                {"currency", std::string("USD")}}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FileAnalyticsLines, AppendOneJsonLinePerEventWithParametersInOrder) {
    const auto path = std::filesystem::temp_directory_path() / "grooble_analytics_test.jsonl";
    // Lines are appended, so a file left by an earlier run would put old events ahead of the ones
    // read below.
    std::filesystem::remove(path);
    double now = 1700000000.5;
    // The clock captures now by reference, so moving it on by 2 gives the second event the time
    // 1700000002.5 without any real waiting.
    FileAnalytics analytics(path.string(), [&] { return now; });
    analytics.LogEvent("click_reset", {{"z", std::string("last\"quoted")}, {"a", 1.5}});
    now += 2;
    analytics.LogEvent("second", {});
    // The sink is still alive while the file is read, so each line has to have reached the file by
    // the time LogEvent() returns.
    std::ifstream in(path);
    std::string first, second, extra;
    ASSERT_TRUE(std::getline(in, first));
    ASSERT_TRUE(std::getline(in, second));
    EXPECT_FALSE(std::getline(in, extra));
    // Parameters are an array of name and value pairs, which keeps their order; z before a shows
    // that they are not sorted, and the quote inside the value shows that it is escaped.
    auto j = nlohmann::ordered_json::parse(first);
    EXPECT_EQ(j["name"], "click_reset");
    ASSERT_EQ(j["parameters"].size(), 2u);
    EXPECT_EQ(j["parameters"][0]["name"], "z") << "the order given, not sorted";
    EXPECT_EQ(j["parameters"][0]["value"], "last\"quoted");
    EXPECT_EQ(j["parameters"][1]["value"], 1.5);
    EXPECT_DOUBLE_EQ(j["time"].get<double>(), 1700000000.5);
    EXPECT_DOUBLE_EQ(nlohmann::json::parse(second)["time"].get<double>(), 1700000002.5);
    std::filesystem::remove(path);
}

TEST(FileAnalyticsLines, AnUnwritablePathIsLoggedOnceAndNothingThrows) {
    FileAnalytics analytics("/nonexistent-dir/analytics.jsonl", [] { return 0.0; });
    LogCapture log;
    analytics.LogEvent("a", {});
    analytics.LogEvent("b", {});
    // Two events fail to be written but one message is expected, so a bad path does not fill the
    // log with a line per event.
    EXPECT_EQ(log.Count("analytics: cannot append to /nonexistent-dir/analytics.jsonl"), 1u);
}

}  // namespace

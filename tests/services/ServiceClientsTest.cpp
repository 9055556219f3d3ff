// The small local clients: the second analytics client's file and the menus' road into it, the
// store review flow that answers like a store, the attribution start-up, the partner network's
// revenue file, and which web addresses may be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/setup/Subsystems.h"
#include "game/menus/MenuAnalytics.h"
#include "game/services/AttributionTracker.h"

namespace {

using namespace grooble;
namespace fs = std::filesystem;

// Each line is parsed on its own, and a line that is not valid JSON throws, which fails the
// calling test. A file that cannot be opened gives an empty list.
std::vector<nlohmann::json> JsonLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<nlohmann::json> out;
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
}

TEST(MenuEvents, GoToTheSecondClientAndTheLog) {
    StandardEngine engine;
    auto rec = std::make_unique<RecordingSecondAnalytics>();
    auto* second = rec.get();
    Services::Of(engine).SetSecondAnalytics(std::move(rec));
    LogCapture log;
    // ReportEvent is handed no engine, yet the event has to reach the client that was set in this
    // test's engine.
    MenuAnalytics::ReportEvent("click_mode_mix", MenuAnalytics::ClickModeJson("mix_beats"));
    ASSERT_EQ(second->events.size(), 1u);
    // The payload is compared as text, so type must come before mode and there may be no spaces.
    EXPECT_EQ(second->events[0], (SecondAnalyticsEvent{"click_mode_mix", R"({"type":"click","mode":"mix_beats"})"}));
    EXPECT_TRUE(log.Contains(R"(report event click_mode_mix {"type":"click","mode":"mix_beats"})"));
    EXPECT_EQ(MenuAnalytics::ClickModeJson("a\"b"), R"({"type":"click","mode":"a\"b"})");
    // A mode id that is not UTF-8 is replaced, not thrown on (the menu's click must not crash).
    EXPECT_TRUE(nlohmann::json::accept(MenuAnalytics::ClickModeJson("bad\xff")));
}

TEST(SecondClientFile, AppendsOneJsonLinePerRecord) {
    const fs::path path = fs::temp_directory_path() / "grooble_analytics2_test.jsonl";
    // The client appends, so a file left by an earlier run would add its lines to the count.
    fs::remove(path);
    // The clock is passed in and stands still at 7.5, which makes the time in each record
    // predictable.
    FileSecondAnalytics file(path.string(), [] { return 7.5; });
    file.ReportEvent("click_mode_fun", R"({"type":"click","mode":"mix_monster"})");
    AdRevenueRecord r;
    r.amount = 0.0125;
    r.currency = "USD";
    r.adNetwork = "Net";
    file.ReportAdRevenue(r);
    // The client is still alive here, so each record must have reached the disk by the end of its
    // own call and not wait for the destructor.
    const auto lines = JsonLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "event");
    // The payload text is stored as a nested object, not as a quoted string; otherwise looking up
    // mode inside it would fail.
    EXPECT_EQ(lines[0]["payload"]["mode"], "mix_monster");
    EXPECT_EQ(lines[0]["time"], 7.5);
    EXPECT_EQ(lines[1]["kind"], "revenue");
    EXPECT_EQ(lines[1]["amount"], 0.0125);
    fs::remove(path);
}

TEST(PartnerRevenueFile, KeepsValidTextsAndRefusesOthers) {
    const fs::path path = fs::temp_directory_path() / "grooble_partner_test.jsonl";
    fs::remove(path);
    LocalPartnerAdNetwork partner(path.string());
    LogCapture log;
    partner.ReportAdRevenue(R"({"revenue":0.5,"network_name":"N"})");
    // A bare nan is not valid JSON. The record must be dropped with one logged error, because
    // writing it would leave a line that JsonLines cannot parse.
    partner.ReportAdRevenue(R"({"revenue":nan})");
    const auto lines = JsonLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["network_name"], "N");
    EXPECT_EQ(log.Errors().size(), 1u);
    fs::remove(path);
}

// Runs the local review client against a recording opener, with answers set to arrive after half a
// second of engine time.
class LocalReview : public ::testing::Test {
protected:
    LocalReview() {
        auto urls = std::make_unique<RecordingUrlOpener>();
        opener = urls.get();
        Services::Of(engine).SetUrlOpener(std::move(urls));
        Settings::Of(engine).Set("storePageUrlPrefix", "https://store.example/details?id=");
        Settings::Of(engine).Set("appPackageId", "com.grooble.mix");
        Settings::Of(engine).Set("reviewLocalAnswerSeconds", 0.5);
    }
    // Makes one call and returns its answer. With the delay at 0.5, nothing may arrive during the
    // call or by 0.4 seconds, while by 0.6 it should be there. The result is empty if no answer
    // came, so callers test it before reading it.
    std::optional<ReviewAnswer> Ask(std::function<void(IStoreReview::Done)> call) {
        std::optional<ReviewAnswer> got;
        call([&got](const ReviewAnswer& a) { got = a; });
        EXPECT_FALSE(got) << "never answered inside the call";
        engine.Advance(0.4);
        EXPECT_FALSE(got) << "answered after the configured delay";
        engine.Advance(0.2);
        return got;
    }
    StandardEngine engine;
    LocalStoreReview review{engine};
    RecordingUrlOpener* opener = nullptr;
};

// A ticket is used up by its launch. The second launch with the same ticket and the launch without
// one both answer with an error, and the opener still holds the single address, made of the store
// prefix followed by the package id.
TEST_F(LocalReview, AnswersATicketThatOpensTheStorePageOnce) {
    auto ticket = Ask([&](auto done) { review.RequestReviewFlow(done); });
    ASSERT_TRUE(ticket && !ticket->error && ticket->info);
    auto launch = Ask([&](auto done) { review.LaunchReviewFlow(ticket->info, done); });
    ASSERT_TRUE(launch);
    EXPECT_FALSE(launch->error);
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://store.example/details?id=com.grooble.mix"});
    auto again = Ask([&](auto done) { review.LaunchReviewFlow(ticket->info, done); });
    EXPECT_TRUE(again && again->error) << "a ticket is good for one launch";
    auto none = Ask([&](auto done) { review.LaunchReviewFlow(std::nullopt, done); });
    EXPECT_TRUE(none && none->error);
    EXPECT_EQ(opener->opened.size(), 1u);
}

// The mode is changed between calls on the same client, so it has to be read when a call is made.
// A refused request carries no ticket; a refused launch comes after a good ticket and opens no
// page.
TEST_F(LocalReview, ModesRefuseTheRequestOrTheLaunch) {
    Settings::Of(engine).Set("reviewLocalMode", "fail_request");
    auto refused = Ask([&](auto done) { review.RequestReviewFlow(done); });
    EXPECT_TRUE(refused && refused->error && !refused->info);
    Settings::Of(engine).Set("reviewLocalMode", "fail_launch");
    auto ticket = Ask([&](auto done) { review.RequestReviewFlow(done); });
    auto launch = Ask([&](auto done) { review.LaunchReviewFlow(ticket->info, done); });
    EXPECT_TRUE(launch && launch->error);
    EXPECT_TRUE(opener->opened.empty());
}

TEST(Attribution, StartsWithThePackageAndAppIdAndLogsOutWhenDestroyed) {
    StandardEngine engine;
    auto rec = std::make_unique<RecordingAttribution>();
    auto* attribution = rec.get();
    Services::Of(engine).SetAttribution(std::move(rec));
    Settings::Of(engine).Set("appPackageId", "com.grooble.mix");
    Settings::Of(engine).Set("attributionAppId", "1234567890123456789");
    LogCapture log;
    GameObject& g = engine.CreateObject({.name = "AttributionTracker"});
    g.AddComponent<AttributionTracker>();
    // No frame has run yet: the client is started while the component is being added.
    ASSERT_EQ(attribution->configs.size(), 1u);
    EXPECT_EQ(attribution->configs[0], (AttributionConfig{"com.grooble.mix", "1234567890123456789"}));
    EXPECT_TRUE(log.Errors().empty());
    engine.Destroy(&g);
    engine.Advance(1.0 / 64);
    // The recording client belongs to the engine's services, not to the destroyed object, so it
    // can still be read here.
    EXPECT_EQ(attribution->logOuts, 1);
}

// The refused ids are 18 digits, 20 digits, and 18 digits followed by a letter; the last has the
// right length, so length alone is not enough.
TEST(Attribution, AppIdMustBeNineteenDigits) {
    EXPECT_TRUE(AttributionTracker::IsValidAppId("1234567890123456789"));
    EXPECT_FALSE(AttributionTracker::IsValidAppId("123456789012345678"));
    EXPECT_FALSE(AttributionTracker::IsValidAppId("12345678901234567890"));
    EXPECT_FALSE(AttributionTracker::IsValidAppId("123456789012345678x"));
}

struct AddressCase {
    const char* url;
    bool openable;
};
class WebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, OnlyPlainHttpAndHttpsOpen) { EXPECT_EQ(IsOpenableWebAddress(GetParam().url), GetParam().openable); }

// The refused addresses cover a scheme with nothing after it, other schemes, a character before
// the scheme, a space, a line break and the empty text. Port numbers and query strings are
// allowed.
INSTANTIATE_TEST_SUITE_P(Addresses, WebAddress,
                         ::testing::Values(AddressCase{"https://store.example/details?id=com.grooble.mix", true},
                                           AddressCase{"http://127.0.0.1:8080/", true}, AddressCase{"https://", false},
                                           AddressCase{"javascript:alert(1)", false},
                                           AddressCase{"file:///etc/passwd", false}, AddressCase{"-https://x", false},
                                           AddressCase{"https://a b", false}, AddressCase{"https://a\nb", false},
                                           AddressCase{"", false}));

TEST(ShippedServiceSettings, HaveTheRightShape) {
    StandardEngine engine;
    auto& settings = Settings::Of(engine);
    ASSERT_TRUE(settings.LoadFile(std::string(GROOBLE_SOURCE_DIR) + "/apps/common/settings.json"));
    EXPECT_TRUE(AttributionTracker::IsValidAppId(settings.GetString("attributionAppId")));
    EXPECT_FALSE(settings.GetString("appPackageId").empty());
    // Prefix and package id are joined as the review client joins them, because the prefix alone
    // does not show that the final address can be opened.
    EXPECT_TRUE(IsOpenableWebAddress(settings.GetString("storePageUrlPrefix") + settings.GetString("appPackageId")));
    EXPECT_TRUE(LocalStoreReview::ParseMode(settings.GetString("reviewLocalMode")).has_value());
    const std::string platform = settings.GetString("adDeviceMediationPlatform");
    EXPECT_FALSE(platform.empty());
    for (char c : platform) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << "lower-case words joined by underscores";
    // The two settings name the platform for different uses and must not be given the same text.
    EXPECT_NE(platform, settings.GetString("adPlatformName"));
    EXPECT_TRUE(settings.values()["reminderHours"].is_array());
}

}  // namespace

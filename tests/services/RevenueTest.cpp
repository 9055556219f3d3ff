// The revenue steps of a paid rewarded impression: the partner's JSON text (member order, number
// and string forms, escaping, locales, NaN), the member writer's value kinds, the number text
// round trip, the second client's record, and the whole order through the ad facade.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/Utils.h"
#include "game/services/AdRevenueAnalytic.h"
#include "game/services/MaxAdsManager.h"
#include "game/services/PartnerRevenueHelper.h"

namespace {

using namespace grooble;
using ojson = nlohmann::ordered_json;

// Checks how a paid ad impression turns into the partner's JSON text and the second client's
// record, and how MaxAdsManager passes one impression to all its receivers. Impression builds the
// ad data most tests start from. Output is parsed with an independent JSON library, while member
// order and the exact digits are checked as well, since a parser accepts many spellings of one
// number. The key list is compared by position, and its first entry is the one number among
// strings.
const std::vector<std::string> kPartnerKeys = {
    "revenue",   "country_code", "network_name",      "ad_unit_id",
    "ad_format", "placement",    "network_placement", "device_ad_mediation_platform"};

// Writes "," as decimal separator, like many phone languages.
struct CommaDecimal : std::numpunct<char> {
    // Only the decimal point changes. Grouping keeps its default of none, so a stream using this
    // locale writes 1234.5 as "1234,5".
    char do_decimal_point() const override { return ','; }
};

struct PartnerCase {
    const char* label;
    AdInfo info;
    std::string country;
    bool commaLocale;
    const char* revenueText;  // the bare number as it must stand in the text
    double revenue;           // what a JSON reader gets back (NaN: null)
};

// Varies only what the cases need, the figure, network and placement; the other fields are fixed
// so that expectations can name them.
AdInfo Impression(double revenue, std::string network = "Net", std::string placement = "reward_ads") {
    AdInfo i;
    i.revenue = revenue;
    i.networkName = std::move(network);
    i.adUnitIdentifier = "0123456789abcdef";
    i.adFormat = "REWARDED";
    i.placement = std::move(placement);
    i.networkPlacement = "np_1";
    i.revenuePrecision = "exact";
    return i;
}

class PartnerText : public ::testing::TestWithParam<PartnerCase> {};

TEST_P(PartnerText, IsOneObjectOfEightMembersInOrderWithABareNumber) {
    const PartnerCase& c = GetParam();
    // The locale object takes over the facet and deletes it. Mixed from two sources, it has no
    // name, so installing it affects C++ streams created afterwards but leaves the C library's
    // locale alone.
    const std::locale saved = std::locale::global(c.commaLocale ? std::locale(std::locale::classic(), new CommaDecimal)
                                                                : std::locale::classic());
    const std::string text = PartnerRevenueHelper::createAdRevenueJsonString(
        PartnerRevenueHelper::MaxAdsRevenueRecord(c.info, c.country, "local_mediation_sdk"));
    // Put back before the first ASSERT, which may leave the function early and would carry the
    // comma over into later tests.
    std::locale::global(saved);

    // With exceptions off, bad text gives a discarded value and the message can show it. The
    // ordered type keeps members as written, where the plain one would sort them and hide a wrong
    // order.
    const ojson j = ojson::parse(text, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "not JSON: " << text;
    ASSERT_TRUE(j.is_object());
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, kPartnerKeys);
    // rfind with position 0 tests for a prefix. The comma after the number belongs to it, so
    // "0.01250" would not pass for "0.0125".
    EXPECT_EQ(text.rfind(std::string("{\"revenue\":") + c.revenueText + ",", 0), 0u) << text;
    // NaN is unequal even to itself, so the null expected for it needs its own branch.
    if (std::isnan(c.revenue)) EXPECT_TRUE(j["revenue"].is_null());
    else EXPECT_DOUBLE_EQ(j["revenue"].get<double>(), c.revenue);
    // Starts at 1 because member 0 is the revenue, the only one that is not a string.
    for (size_t k = 1; k < kPartnerKeys.size(); ++k) EXPECT_TRUE(j[kPartnerKeys[k]].is_string()) << kPartnerKeys[k];
    EXPECT_EQ(j["country_code"], c.country);
    EXPECT_EQ(j["network_name"], c.info.networkName);
    EXPECT_EQ(j["placement"], c.info.placement);
    EXPECT_EQ(j["device_ad_mediation_platform"], "local_mediation_sdk");
}

// JSON has no spelling for NaN or infinity, so both are written as null; the infinite case
// therefore lists NaN as what is read back. The control characters in the network name must be
// escaped, or the parser would reject the whole text.
INSTANTIATE_TEST_SUITE_P(
    Impressions, PartnerText,
    ::testing::Values(PartnerCase{"plain", Impression(0.0125), "US", false, "0.0125", 0.0125},
                      PartnerCase{"empty_texts", Impression(0.5, "", ""), "", false, "0.5", 0.5},
                      PartnerCase{"quotes_backslash_control", Impression(0.25, "Ne\"t\\Work\n\t\x01"), "DE", false,
                                  "0.25", 0.25},
                      PartnerCase{"comma_locale", Impression(1234.5), "FR", true, "1234.5", 1234.5},
                      PartnerCase{"tiny_exponent", Impression(1e-05), "", false, "1e-05", 1e-05},
                      PartnerCase{"whole_dollars", Impression(2), "", false, "2", 2},
                      PartnerCase{"nan", Impression(std::numeric_limits<double>::quiet_NaN()), "", false, "null",
                                  std::numeric_limits<double>::quiet_NaN()},
                      PartnerCase{"infinite", Impression(std::numeric_limits<double>::infinity()), "", false, "null",
                                  std::numeric_limits<double>::quiet_NaN()}),
    [](const auto& info) { return std::string(info.param.label); });

struct MemberCase {
    const char* label;
    // The cases fill it with int32_t, int64_t, double, std::string or std::monostate, the last
    // meaning no value.
    PartnerRevenueHelper::Value value;
    const char* member;
};
class JsonMember : public ::testing::TestWithParam<MemberCase> {};

TEST_P(JsonMember, NumbersBareEverythingElseAnEscapedString) {
    EXPECT_EQ(PartnerRevenueHelper::MakeJsonString("k", GetParam().value), GetParam().member);
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double would print
// a last digit of 2. The string "12" stays quoted: the value's type decides the form, not its
// content. A missing value becomes an empty string, whereas NaN becomes null.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JsonMember,
    ::testing::Values(MemberCase{"int32", int32_t{-42}, R"("k":-42)"},
                      MemberCase{"int64", int64_t{9007199254740993}, R"("k":9007199254740993)"},
                      MemberCase{"double", 0.1, R"("k":0.1)"}, MemberCase{"double_whole", 3.0, R"("k":3)"},
                      MemberCase{"double_nan", std::numeric_limits<double>::quiet_NaN(), R"("k":null)"},
                      MemberCase{"double_minus_inf", -std::numeric_limits<double>::infinity(), R"("k":null)"},
                      MemberCase{"text", std::string("a\"b\\c"), R"("k":"a\"b\\c")"},
                      MemberCase{"text_control", std::string("x\ny\x1f"), R"("k":"x\ny\u001f")"},
                      MemberCase{"text_number_stays_text", std::string("12"), R"("k":"12")"},
                      MemberCase{"no_value", std::monostate{}, R"("k":"")"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PartnerRecord, EmptyRecordIsAnEmptyObject) {
    // No members must leave just the braces, without a stray comma.
    EXPECT_EQ(PartnerRevenueHelper::createAdRevenueJsonString({}), "{}");
    EXPECT_EQ(PartnerRevenueHelper::createAdRevenueJsonString({{"a", 1}, {"b", std::string("x")}}),
              R"({"a":1,"b":"x"})");
}

struct RoundTripCase {
    const char* text;
    double value;
};
class RevenueNumberText : public ::testing::TestWithParam<RoundTripCase> {};

// The text the revenue goes through reads back to the same figure.
TEST_P(RevenueNumberText, ReadsBackThroughConvertStringToDouble) {
    const auto [text, value] = GetParam();
    // The text has as many digits as the value needs and no more: 0.0125 stays short, while 0.1 +
    // 0.2 takes 17 digits.
    EXPECT_EQ(PartnerRevenueHelper::DefaultNumberText(value), text);
    // Plain equality on purpose, as EXPECT_DOUBLE_EQ would let the last bits differ.
    EXPECT_EQ(Utils::ConvertStringToDouble(text), value);
}

// The last case is the strict one. Cut to 16 digits, 0.1 + 0.2 would read back as 0.3, a different
// double.
INSTANTIATE_TEST_SUITE_P(Figures, RevenueNumberText,
                         ::testing::Values(RoundTripCase{"0.0125", 0.0125}, RoundTripCase{"1e-05", 1e-05},
                                           RoundTripCase{"123456.789", 123456.789}, RoundTripCase{"0", 0},
                                           RoundTripCase{"0.30000000000000004", 0.1 + 0.2}));

struct ConvertCase {
    const char* text;
    double value;
};
class ConvertStringToDoubleCases : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertStringToDoubleCases, FollowTheSeparatorRules) {
    EXPECT_DOUBLE_EQ(Utils::ConvertStringToDouble(GetParam().text), GetParam().value);
}

// With a comma present, dots count as thousands separators: "1.234.567,89" loses its dots, then
// the comma becomes the decimal point, giving 1234567.89. Without a comma a dot stays the decimal
// point, which the round trip of "0.0125" relies on.
INSTANTIATE_TEST_SUITE_P(Texts, ConvertStringToDoubleCases,
                         ::testing::Values(ConvertCase{"1.234.567,89", 1234567.89},  // every "." removed
                                           ConvertCase{"0,0125", 0.0125},            // only ",": each becomes "."
                                           ConvertCase{"1,5E-05", 1.5e-05}, ConvertCase{"-3,25", -3.25},
                                           ConvertCase{"42", 42}));

TEST(ConvertStringToDoubleNonFinite, NanAndInfinityTextsReadAsSuch) {
    EXPECT_TRUE(std::isnan(Utils::ConvertStringToDouble("nan")));
    EXPECT_TRUE(std::isinf(Utils::ConvertStringToDouble("inf")));
}

TEST(SecondClientRecord, CarriesTheImpressionInItsOwnFields) {
    const AdRevenueRecord r = AdRevenueAnalytic::Record(Impression(0.0125), AdType::Rewarded);
    // Exact equality holds because the figure is handed over without arithmetic or a detour
    // through text.
    EXPECT_EQ(r.amount, 0.0125);
    EXPECT_EQ(r.currency, "USD");
    EXPECT_EQ(r.adNetwork, "Net");
    // The ad unit identifier of the impression lands in the placement id, so the field names on
    // the two sides do not line up one to one.
    EXPECT_EQ(r.adPlacementId, "0123456789abcdef");
    EXPECT_EQ(r.adPlacementName, "reward_ads");
    // Lower case, unlike the "REWARDED" in the impression's adFormat.
    EXPECT_EQ(r.adType, "rewarded");
    EXPECT_EQ(r.adUnitId, "np_1") << "the network placement goes in the ad unit id";
    EXPECT_EQ(r.adUnitName, "ad_unit_name");
    EXPECT_EQ(r.precision, "exact");
    // A vector of pairs, so the order of the payload entries is checked along with their content.
    EXPECT_EQ(r.payload, (std::vector<std::pair<std::string, std::string>>{{"payload_key_1", "payload_value_1"},
                                                                           {"payload_key_2", "payload_value_2"}}));
}

TEST(SecondClientLines, StayValidJsonForNanAmountsOddNamesAndBadPayloads) {
    AdInfo odd = Impression(std::numeric_limits<double>::quiet_NaN(), "q\"b\\c\x02");
    // parse throws on invalid text, so getting past this statement already shows that NaN and the
    // control character did not break the line.
    const ojson revenue =
        ojson::parse(ISecondAnalytics::RevenueLine(AdRevenueAnalytic::Record(odd, AdType::Rewarded), 5));
    EXPECT_TRUE(revenue["amount"].is_null());
    EXPECT_EQ(revenue["adNetwork"], "q\"b\\c\x02");
    // A payload that is valid JSON is nested as an object, so its members can be read directly.
    const ojson event =
        ojson::parse(ISecondAnalytics::EventLine("click_mode_fun", R"({"type":"click","mode":"m"})", 5));
    EXPECT_EQ(event["payload"]["mode"], "m");
    // A payload that does not parse is carried as a plain string under "payloadText", which keeps
    // the line itself valid and loses nothing of the content.
    const ojson broken = ojson::parse(ISecondAnalytics::EventLine("x", "{not json", 5));
    EXPECT_EQ(broken["payloadText"], "{not json");
}

// ---- the whole order through the facade

TEST(PaidImpression, RunsTheRevenueStepsInOrder) {
    StandardEngine engine;
    auto client = std::make_unique<RecordingAdMediation>();
    // The raw pointers are taken before the moves below hand the clients to Services. They are
    // good only while the engine lives and the clients are not replaced.
    auto* ads = client.get();
    auto analytics = std::make_unique<RecordingAnalytics>();
    auto* first = analytics.get();
    auto second = std::make_unique<RecordingSecondAnalytics>();
    auto* secondClient = second.get();
    auto partner = std::make_unique<RecordingPartnerAdNetwork>();
    auto* partnerClient = partner.get();
    Services& services = Services::Of(engine);
    // The clients and settings are in place before the manager is created and the first frame
    // runs, so its start-up already finds them.
    services.SetAdMediation(std::move(client));
    services.SetAnalytics(std::move(analytics));
    services.SetSecondAnalytics(std::move(second));
    services.SetPartnerAdNetwork(std::move(partner));
    Settings::Of(engine).Set("adPlatformName", "LocalMediation");
    Settings::Of(engine).Set("adDeviceMediationPlatform", "local_mediation_sdk");
    Settings::Of(engine).Set("adSdkKey", std::string(86, 'K'));
    Settings::Of(engine).Set("adRewardedUnitId", "0123456789abcdef");
    engine.CreateObject({.name = "Ads"}).AddComponent<MaxAdsManager>();
    engine.Advance(1.0 / 64);
    // Capturing begins after the start-up frame, so only lines from the two events below are
    // collected.
    LogCapture log;
    // Must come before the paid event: the country reported here, "SE", reappears as country_code
    // in the revenue text.
    ads->FireInitialized(SdkConfiguration{true, "SE"});
    // The quote in the network name shows where escaping happens along the way.
    ads->FireRevenuePaid(Impression(0.0125, "Quo\"te"));

    std::vector<std::string> lines;
    // Keeps only lines that mention revenue, so other logging does not disturb the count of two.
    for (const auto& l : log.Lines())
        if (l.text.find("revenue") != std::string::npos) lines.push_back(l.text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Rewarded ad revenue paid");
    // A prefix test again: the first three members are pinned down, with the quote escaped inside
    // the JSON.
    EXPECT_EQ(
        lines[1].rfind("revenue json : {\"revenue\":0.0125,\"country_code\":\"SE\",\"network_name\":\"Quo\\\"te\"", 0),
        0u)
        << lines[1];

    ASSERT_EQ(first->events.size(), 1u);
    std::vector<std::string> names;
    for (const auto& p : first->events[0].parameters) names.push_back(p.name);
    EXPECT_EQ(first->events[0].name, "ad_impression");
    // The names are compared in sequence, so a reordered event fails too.
    EXPECT_EQ(names,
              (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"}));
    ASSERT_EQ(secondClient->revenues.size(), 1u);
    // This client receives the name unescaped, because it gets a record with fields and not
    // finished text.
    EXPECT_EQ(secondClient->revenues[0].adNetwork, "Quo\"te");
    ASSERT_EQ(partnerClient->revenues.size(), 1u);
    // The partner gets exactly the text that was logged, so the log line can be relied on to show
    // what was sent.
    EXPECT_EQ("revenue json : " + partnerClient->revenues[0], lines[1]);
}

}  // namespace

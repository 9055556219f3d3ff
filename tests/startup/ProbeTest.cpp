// The connectivity probe: which answers count as connected, the pause after every probe, no
// overlapping probes, and a hanging fetch.
#include "tests/startup/StartupFixture.h"

namespace startup_test {
namespace {

using grooble::FakeHttpClient;
using grooble::HttpResult;

// Feeds prepared answers to a connectivity probe and checks when its flag changes and when it asks
// again. The fixture's fake client calls the responder with the requested address; the responder
// returns a result, or nullopt to hold the request until Release supplies one. The client is
// polled in the Input phase, so tests set the responder first, then make the probe and step frames
// with Run.
struct ResultCase {
    const char* name;
    HttpResult result;
    bool connected;
};
class ProbeResult : public StartupFixture, public ::testing::WithParamInterface<ResultCase> {};

// 0.5 s is enough for the first probe to finish and far less than the 5 s pause, so exactly one
// probe has set the flag.
TEST_P(ProbeResult, SetsTheFlagFromTheLatestProbe) {
    const ResultCase& c = GetParam();
    http->SetResponder([&](const std::string&) { return c.result; });
    AutoNetworkChecker& probe = MakeProbe();
    EXPECT_FALSE(probe.IsHasNetworkConnected());  // false until a probe has finished
    Run(0.5);
    ASSERT_EQ(probe.probesFinished(), 1);
    EXPECT_EQ(probe.IsHasNetworkConnected(), c.connected);
}
INSTANTIATE_TEST_SUITE_P(Answers, ProbeResult,
                         ::testing::Values(ResultCase{"Ok200", FakeHttpClient::Status(200), true},
                                           ResultCase{"NoContent204", FakeHttpClient::Status(204), true},
                                           ResultCase{"NotFound404", FakeHttpClient::Status(404), false},
                                           ResultCase{"Unavailable503", FakeHttpClient::Status(503), false},
                                           ResultCase{"TransferFailure", FakeHttpClient::TransferFailure(), false},
                                           // A transfer that failed is not rescued by a status left in the result.
                                           ResultCase{"FailedTransferWithStatus", HttpResult{false, 200, "timeout"},
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fake answers almost at once, so the starts lie about one pause apart. The tolerance is two
// frames of 1/64 s.
TEST_F(StartupFixture, ProbesAgainFiveSecondsAfterEachProbeEnds) {
    std::vector<double> times;
    http->SetResponder([&](const std::string& url) {
        EXPECT_EQ(url, "https://probe.test/");
        times.push_back(engine.time().time);
        return FakeHttpClient::TransferFailure();
    });
    AutoNetworkChecker& probe = MakeProbe();
    Run(16.0);
    // Starts near 0, 5, 10 and 15 s fall within the 16 s.
    ASSERT_GE(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 5.0, 2.0 / 64) << "probe " << i;
    EXPECT_FALSE(probe.IsHasNetworkConnected());
}

// The pause is counted from the end of a probe, so a fetch that never ends holds back the next
// one. The flag keeps the last finished answer, here the 200.
TEST_F(StartupFixture, HangingFetchDelaysTheNextProbeAndKeepsTheFlag) {
    int answered = 0;
    http->SetResponder([&](const std::string&) -> std::optional<HttpResult> {
        if (answered++ == 0) return FakeHttpClient::Status(200);
        return std::nullopt;  // the second fetch hangs
    });
    AutoNetworkChecker& probe = MakeProbe();
    Run(30.0);
    EXPECT_TRUE(probe.IsHasNetworkConnected());
    // Probing every 5 s regardless would have made about six requests in 30 s.
    EXPECT_EQ(http->requests().size(), 2u);  // no probe overlaps the hanging one
    EXPECT_EQ(http->held(), 1u);
    ASSERT_TRUE(http->Release(FakeHttpClient::Status(503)));
    Run(0.1);
    EXPECT_FALSE(probe.IsHasNetworkConnected());
    // The pause begins only when Release ends the hanging fetch, so the third request comes about
    // 5 s after that.
    Run(5.0);
    EXPECT_EQ(http->requests().size(), 3u);
}

TEST_F(StartupFixture, ConnectionLostDuringPlayTurnsTheFlagFalseAtTheNextProbe) {
    bool online = true;
    http->SetResponder(
        [&](const std::string&) { return online ? FakeHttpClient::Status(200) : FakeHttpClient::TransferFailure(); });
    AutoNetworkChecker& probe = MakeProbe();
    Run(1.0);
    EXPECT_TRUE(probe.IsHasNetworkConnected());
    online = false;
    // 6.5 s in all, past the second probe at about 5 s. Until that probe finishes the flag still
    // says connected.
    Run(5.5);
    EXPECT_FALSE(probe.IsHasNetworkConnected());
}

TEST_F(StartupFixture, ProbeSurvivesSceneLoads) {
    engine.RegisterScene("Next", [](grooble::Engine&) {});
    AutoNetworkChecker& probe = MakeProbe();
    // The Ref can be asked whether the probe still exists, which a raw pointer could not answer
    // after a destroy.
    grooble::Ref<AutoNetworkChecker> ref(&probe);
    Run(0.1);
    engine.LoadScene("Next");
    Run(0.1);
    EXPECT_TRUE(ref.IsAlive());
}

}  // namespace
}  // namespace startup_test

// The loading sequence: the bar and icon tweens, the held activation at 0.9 until the probe
// reports a connection, the canvas hidden afterwards and the loading screen kept.
#include "engine/assets/AssetCatalogue.h"
#include "game/menus/LoadingPresenter.h"
#include "game/scenes/GameScenes.h"
#include "tests/startup/StartupFixture.h"

namespace startup_test {
namespace {

using grooble::FakeHttpClient;

class Loading : public StartupFixture {
protected:
    void Boot(std::function<grooble::HttpResult()> answer) {
        http->SetResponder([answer](const std::string&) { return answer(); });
        engine.RegisterScene(kGamePlayScene, [](grooble::Engine& e) { e.CreateObject({.name = "GameMarker"}); });
        engine.RegisterScene(kLoadingScene, [this](grooble::Engine& e) {
            MakeProbe();
            presenter = BuildLoadingScreen(e).GetComponent<LoadingPresenter>();
        });
        engine.LoadScene(kLoadingScene);
    }
    bool InGame() const { return engine.activeScene()->name() == kGamePlayScene; }
    LoadingPresenter* presenter = nullptr;
};

TEST_F(Loading, BarAndIconRunLinearlyForTheDuration) {
    Boot([] { return FakeHttpClient::Status(200); });
    Run(1.0);
    ASSERT_TRUE(presenter);
    EXPECT_NEAR(presenter->loadingProgress->fillAmount(), 0.5f, 0.02f);
    EXPECT_NEAR(presenter->icon->transform().ResolvedLocalPosition().x, (-202.f + 215.f) / 2, 5.f);
    EXPECT_NEAR(presenter->icon->transform().ResolvedLocalPosition().y, 2.f, 1e-3f);
    EXPECT_FALSE(InGame());  // the load starts only when the bar is full
}

TEST_F(Loading, OnlineTheGameAppearsAfterTheBarAndTheCanvasHides) {
    Boot([] { return FakeHttpClient::Status(200); });
    Run(1.95);
    EXPECT_FALSE(InGame());
    Run(0.2);
    EXPECT_TRUE(InGame());
    EXPECT_TRUE(engine.FindByPath("GameMarker"));
    Run(0.1);
    // The loading screen is still there, hidden.
    grooble::GameObject* screen = engine.FindByPath("LoadingScreen");
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->GetComponent<grooble::Canvas>()->enabled());
    EXPECT_EQ(screen->GetComponent<LoadingPresenter>()->phase(), LoadingPresenter::Phase::Done);
}

TEST_F(Loading, OfflineItWaitsAtTheFullBarUntilTheConnectionComesBack) {
    // The connection returns 12 s after launch.
    Boot([this] {
        return engine.time().time >= 12.0 ? FakeHttpClient::Status(200) : FakeHttpClient::TransferFailure();
    });
    Run(11.9);
    EXPECT_FALSE(InGame());
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->phase(), LoadingPresenter::Phase::Waiting);
    EXPECT_FLOAT_EQ(presenter->loadingProgress->fillAmount(), 1.f);
    EXPECT_TRUE(presenter->canvas->enabled());
    // Within one probe period (5 s) of the connection's return.
    double waited = 0;
    while (!InGame() && waited < 6.0) {
        Run(1.0 / 64);
        waited += 1.0 / 64;
    }
    EXPECT_TRUE(InGame());
    EXPECT_LE(engine.time().time, 12.0 + 5.0 + 0.1);
}

TEST_F(Loading, WithoutAProbeItNeverLeavesAndSaysWhatIsMissing) {
    engine.RegisterScene(kGamePlayScene, [](grooble::Engine&) {});
    engine.RegisterScene(kLoadingScene, [](grooble::Engine& e) { BuildLoadingScreen(e); });
    engine.LoadScene(kLoadingScene);
    Run(3.0);
    EXPECT_FALSE(InGame());
    EXPECT_TRUE(log.Contains("AutoNetworkChecker == null"));
}

// Where the menu's content streams in (the web), the bar starts without it and the game scene
// loads only once it is here; a failed download is asked for again while the player waits.
class LoadingMenuContent : public Loading {
protected:
    void SetUp() override {
        auto& catalogue = grooble::AssetCatalogue::Of(engine);
        catalogue.SetRoot(::testing::TempDir() + "/no-assets");  // no content here: nothing to decode
        catalogue.ExpectGroup(LoadingPresenter::kMenuGroup, {"levels/a.json"}, 1000);
        catalogue.SetFetchHandler([this](const std::string& group) { asked.push_back(group); });
        Boot([] { return FakeHttpClient::Status(200); });
    }
    grooble::AssetCatalogue& catalogue() { return grooble::AssetCatalogue::Of(engine); }
    std::vector<std::string> asked;  // groups the fetcher was asked for
};

TEST_F(LoadingMenuContent, TheBarRunsWithoutItAndTheGameWaitsForIt) {
    Run(1.0);
    ASSERT_TRUE(presenter);
    EXPECT_NEAR(presenter->loadingProgress->fillAmount(), 0.5f, 0.02f);
    Run(2.0);
    EXPECT_FALSE(InGame());
    EXPECT_EQ(presenter->phase(), LoadingPresenter::Phase::Content);
    EXPECT_FALSE(presenter->offlineNotice->activeSelf());
    catalogue().ArriveGroup(LoadingPresenter::kMenuGroup);
    Run(0.1);
    EXPECT_TRUE(InGame());
}

TEST_F(LoadingMenuContent, HereBeforeTheBarEndsItCostsNoTime) {
    Run(1.0);
    catalogue().ArriveGroup(LoadingPresenter::kMenuGroup);
    Run(0.95);
    EXPECT_FALSE(InGame());
    Run(0.2);
    EXPECT_TRUE(InGame());
}

TEST_F(LoadingMenuContent, AFailedDownloadIsAskedForAgainWithTheNoticeShown) {
    Run(2.5);
    catalogue().FailGroup(LoadingPresenter::kMenuGroup, "offline");
    Run(0.5);
    EXPECT_TRUE(presenter->offlineNotice->activeSelf());
    EXPECT_TRUE(asked.empty());
    Run(LoadingPresenter::kMenuRetrySeconds);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], LoadingPresenter::kMenuGroup);
    EXPECT_EQ(catalogue().GroupStatus(LoadingPresenter::kMenuGroup).state, grooble::ContentState::Pending);
    catalogue().ArriveGroup(LoadingPresenter::kMenuGroup);
    Run(0.1);
    EXPECT_TRUE(InGame());
    EXPECT_FALSE(presenter->offlineNotice->activeSelf());
}

// Seconds the page spent loading before the game ran count towards the bar, up to 90 % of it.
struct HeadStartCase {
    double headStart;  // seconds
    float fillAtStart;
    double inGameAfter;  // seconds of game time, about
};
class LoadingHeadStartTest : public Loading, public ::testing::WithParamInterface<HeadStartCase> {};

TEST_P(LoadingHeadStartTest, TheBarStartsAlongAndTheGameComesSooner) {
    const auto [head, fill, inGameAfter] = GetParam();
    engine.Singleton<LoadingHeadStart>().seconds = head;
    Boot([] { return FakeHttpClient::Status(200); });
    Run(1.0 / 64);
    ASSERT_TRUE(presenter);
    EXPECT_NEAR(presenter->loadingProgress->fillAmount(), fill, 0.02f);
    EXPECT_NEAR(presenter->icon->transform().ResolvedLocalPosition().x, -202.f + (215.f + 202.f) * fill, 8.f);
    Run(inGameAfter - 0.1);
    EXPECT_FALSE(InGame());
    Run(0.2);
    EXPECT_TRUE(InGame());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingHeadStartTest,
                         ::testing::Values(HeadStartCase{0.0, 0.0f, 2.0}, HeadStartCase{0.5, 0.25f, 1.5},
                                           HeadStartCase{1.5, 0.75f, 0.5}, HeadStartCase{6.0, 0.9f, 0.2}));

}  // namespace
}  // namespace startup_test

// Content that arrives after the menu (the web build streams each level's pack and the later
// playlist tracks): the menu is built from what is there, a level opened early waits on the
// overlay with its progress and opens once its content arrives, a failed download says why and
// can be retried, and the player passes over tracks still on their way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/GameHost.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/services/LocalHttpClient.h"
#include "engine/ui/EventSystem.h"
#include "game/menus/ContentPreloader.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/menus/ModePlayGameController.h"
#include "game/scenes/GameScenes.h"
#include "game/stage_core/LevelAsset.h"
#include "game/menus/LoadingPresenter.h"
#include "game/stage_core/DataController.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage_core/SoundAutoNext.h"
#include "game/stage_core/StageContent.h"

namespace {

namespace fs = std::filesystem;
using grooble::AssetCatalogue;
using grooble::ContentState;

// Catalogue paths under the assets folder that start with one of `prefixes`.
std::vector<std::string> FilesStartingWith(std::initializer_list<std::string> prefixes) {
    // Entries come in whatever order the file system gives, so callers may rely on the set of
    // paths but not on their order.
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(GROOBLE_ASSETS_DIR)) {
        if (!entry.is_regular_file()) continue;
        // generic_string() writes forward slashes on each platform. The prefixes are spelled that
        // way, and a native Windows path would match none that holds a slash.
        const std::string rel = fs::relative(entry.path(), GROOBLE_ASSETS_DIR).generic_string();
        for (const std::string& p : prefixes)
            if (rel.rfind(p, 0) == 0) out.push_back(rel);
    }
    return out;
}

// The "." after the theme ends the name: "Sounds/Theme_SunnyPark." takes that sound with any
// extension but no longer name. The "_" after the mode does the same job for atlases, as in
// atlases/sunny_park_characters.json.
std::vector<std::string> LevelFiles(const std::string& mode, const std::string& theme) {
    return FilesStartingWith(
        {"atlases/" + mode + "_", "skeletons/" + mode + "/", "clips/" + mode + "/", "Sounds/" + theme + "."});
}

// Runs the game on the real assets folder while the catalogue treats chosen groups as not yet
// here. Nothing is downloaded: a test moves a group along itself with SetGroupProgress,
// ArriveGroup or FailGroup and then runs frames, so that the game notices.
class LateContent : public ::testing::Test {
protected:
    explicit LateContent(bool backgroundDecode = false) {
        GameHostOptions o;
        o.assetsDir = GROOBLE_ASSETS_DIR;
        o.wallClockStart = 1767225600;
        o.backgroundDecode = backgroundDecode;
        host = std::make_unique<GameHost>(o);
        host->SetHttp(std::make_unique<grooble::LocalHttpClient>(true));
        AssetCatalogue& c = catalogue();
        // Groups are announced before any test calls Boot(), so the game finds these files absent
        // from its first frame. The 1000 is the total that progress is measured against: 250
        // received reads as 0.25.
        c.ExpectGroup("sunny_park", LevelFiles("sunny_park", "Theme_SunnyPark"), 1000);
        c.ExpectGroup("moon_lofi", LevelFiles("moon_lofi", "Theme_MoonLofi"), 1000);
        // The first track stays out of the group, which leaves the player one track it can play
        // from the start.
        c.ExpectGroup("music", FilesStartingWith({"Sounds/Track_2", "Sounds/Track_3", "Sounds/Track_4"}), 1000);
        // Only notes the request. The group stays pending until the test delivers it, so a test
        // can look at the waiting state for as long as it needs.
        c.SetFetchHandler([this](const std::string& group) { fetched.push_back(group); });
    }
    AssetCatalogue& catalogue() { return AssetCatalogue::Of(host->engine()); }
    grooble::Engine& engine() { return host->engine(); }
    // Steps whole frames of 1/64 s and drops the remainder: 0.1 s is 6 frames, 0.2 s is 12, and
    // anything below 1/64 s runs none. 1/64 is exact in binary, so Run(1.0 / 64) is exactly one
    // frame.
    void Run(double seconds) {
        for (int i = 0; i < int(seconds * 64); ++i) host->Frame(1.0 / 64);
    }
    // Boots and runs past the 2 s bar to the menu.
    void ToMenu() {
        // ASSERT_* leaves by a plain return, so a helper using it has to return void. It ends this
        // helper only, not the test that called it.
        ASSERT_TRUE(host->Boot());
        Run(2.5);
        ASSERT_EQ(engine().activeScene()->name(), kGamePlayScene);
    }
    // Null when the menu has no such card, so tests assert the result before using it.
    ModePlayGameController* Mode(const std::string& id) {
        grooble::GameObject* g = engine().FindByPath("Canvas/Menu/ModeList/Content/Mode_" + id);
        return g ? g->GetComponent<ModePlayGameController>() : nullptr;
    }
    // The second argument lets the search find the object while it is hidden. Tests read the
    // overlay after it has closed, and would get null otherwise.
    ContentWaitOverlay* Overlay() {
        grooble::GameObject* g = engine().FindByPath("ContentWait", true);
        return g ? g->GetComponent<ContentWaitOverlay>() : nullptr;
    }
    std::string OverlayText() { return Overlay() ? Overlay()->txtStatus->text : ""; }
    LoadLevelController* Stage() {
        grooble::GameObject* g = engine().FindByPath("Canvas/StageScreen", true);
        return g ? g->GetComponent<LoadLevelController>() : nullptr;
    }
    // The stage screen can exist while hidden, so finding it is not enough: it counts as open only
    // when it and its parents are active.
    bool StageOpen() { return Stage() && Stage()->gameObject().activeInHierarchy(); }
    // Calls the button's handler directly, with no pointer position or hit test. Whether the
    // player could see the button has to be checked separately, as the retry test does.
    void Click(UIButton& b) {
        grooble::PointerEventData e;
        b.OnPointerClick(e);
    }

    // The web's split: the game starts with the settings, the catalogue, the fonts and the UI
    // atlas; the menu's content (level cards, playlist, effects and their atlas) arrives during
    // the bar, later than the bar ends here. The menu then shows, whole and without errors.
    void MenuContentArrivesDuringTheBar() {
        // Announced here and not in the constructor, so the other tests have the menu's content
        // from the start. It must come before Boot(), or the loading screen would find nothing to
        // wait for.
        catalogue().ExpectGroup(LoadingPresenter::kMenuGroup,
                                FilesStartingWith({"levels/", "playlist.json", "vfx.json", "atlases/vfx."}), 1000);
        ASSERT_TRUE(host->Boot());
        // 3 s is past the 2 s bar, so still being in the loading scene shows that the content
        // holds it there and not the bar.
        Run(3.0);
        EXPECT_EQ(engine().activeScene()->name(), kLoadingScene);
        auto* loading = engine().FindObjectOfType<LoadingPresenter>();
        ASSERT_TRUE(loading);
        EXPECT_EQ(loading->phase(), LoadingPresenter::Phase::Content);
        catalogue().ArriveGroup(LoadingPresenter::kMenuGroup);
        // Stops on the frame the scene changes, after 192 frames at most. With a worker decoding
        // the pictures, the number of frames needed is not fixed.
        for (int i = 0; i < 64 * 3 && engine().activeScene()->name() != kGamePlayScene; ++i) Run(1.0 / 64);
        ASSERT_EQ(engine().activeScene()->name(), kGamePlayScene);
        Run(0.1);  // the menu's objects start
        // The message after << is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        // The packs of sunny_park and moon_lofi are still pending here, so their cards must get
        // their icons from the menu's content alone.
        for (const char* id : {"sunny_park", "moon_lofi", "neon_space"}) {
            ModePlayGameController* mode = Mode(id);
            ASSERT_TRUE(mode) << id;
            ASSERT_TRUE(mode->dataMode) << id;
            EXPECT_NE(mode->iconMode->sprite, nullptr) << id;
        }
        auto* data = engine().FindObjectOfType<DataController>();
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->vfxAsset);
    }

    // Declared before the host, so it is already capturing while the host is built and is
    // destroyed after it.
    grooble::LogCapture log;
    std::unique_ptr<GameHost> host;
    std::vector<std::string> fetched;  // groups the game asked the fetcher for
};

// Works on the catalogue alone, without booting the game. A group nobody announced counts as
// Ready, so content that ships with the game needs no special case.
TEST_F(LateContent, AnnouncedFilesReadAsAbsentUntilTheirGroupArrives) {
    AssetCatalogue& c = catalogue();
    EXPECT_EQ(c.GroupStatus("sunny_park").state, ContentState::Pending);
    EXPECT_EQ(c.GroupStatus("never_announced").state, ContentState::Ready);
    EXPECT_TRUE(c.IsPending("Sounds/Theme_SunnyPark"));  // with any extension
    EXPECT_FALSE(c.IsPending("Sounds/Theme_Sunny"));     // a prefix of a name is not the name
    // The file is on disk, since the group's list was read from the folder. Pending hides it all
    // the same.
    EXPECT_FALSE(c.FindFile("atlases/sunny_park_characters.json"));
    EXPECT_FALSE(c.ReadBytes("atlases/sunny_park_characters.png"));
    c.SetGroupProgress("sunny_park", 250);
    EXPECT_FLOAT_EQ(c.GroupStatus("sunny_park").progress(), 0.25f);
    c.ArriveGroup("sunny_park");
    EXPECT_EQ(c.GroupStatus("sunny_park").state, ContentState::Ready);
    EXPECT_TRUE(c.FindFile("atlases/sunny_park_characters.json"));
    EXPECT_FALSE(c.IsPending("Sounds/Theme_SunnyPark"));
    EXPECT_TRUE(c.AnyPending());  // moon_lofi and the music still are
}

TEST_F(LateContent, TheMenuShowsEveryLevelWithoutErrorsWhileContentIsOnItsWay) {
    ToMenu();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    for (const char* id : {"sunny_park", "moon_lofi", "neon_space"}) {
        ModePlayGameController* mode = Mode(id);
        ASSERT_TRUE(mode) << id;
        ASSERT_TRUE(mode->dataMode) << id;
        EXPECT_NE(mode->iconMode->sprite, nullptr) << id;
    }
    // Set while a level has only its card's data. Opening the level after its pack has arrived
    // clears it.
    EXPECT_TRUE(Mode("sunny_park")->dataMode->menuOnly);
    EXPECT_FALSE(Mode("neon_space")->dataMode->menuOnly);  // never announced: present from the start
    auto* preloader = engine().FindObjectOfType<ContentPreloader>();
    ASSERT_TRUE(preloader);
    EXPECT_FALSE(preloader->completed());
}

TEST_F(LateContent, ALevelOpenedEarlyWaitsWithProgressThenOpens) {
    ToMenu();
    Mode("sunny_park")->OnClickHandler();
    Run(0.1);
    ASSERT_TRUE(Overlay());
    EXPECT_TRUE(Overlay()->gameObject().activeInHierarchy());
    EXPECT_FALSE(StageOpen());
    EXPECT_EQ(OverlayText(), "Loading Sunny Park… 0%");
    // Exactly one request, although several frames passed while the overlay was waiting.
    EXPECT_EQ(fetched, std::vector<std::string>{"sunny_park"});  // ahead of the rest
    catalogue().SetGroupProgress("sunny_park", 420);
    Run(0.1);
    EXPECT_EQ(OverlayText(), "Loading Sunny Park… 42%");
    EXPECT_NEAR(Overlay()->fillProgress->fillAmount(), 0.42f, 1e-4f);
    EXPECT_FALSE(Overlay()->btnRetry->gameObject().activeSelf());

    // No second click follows: the waiting overlay itself must notice the arrival, close and open
    // the stage.
    catalogue().ArriveGroup("sunny_park");
    Run(0.2);
    EXPECT_FALSE(Overlay()->gameObject().activeInHierarchy());
    ASSERT_TRUE(StageOpen());
    EXPECT_EQ(Stage()->Items().size(), 16u);
    EXPECT_FALSE(Mode("sunny_park")->dataMode->menuOnly);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(LateContent, TheBackgroundLoaderTakesContentAsItArrives) {
    ToMenu();
    auto* sprites = engine().GetSubsystem<grooble::SpriteRegistry>();
    // Absent first, so that finding it later proves the arrival loaded it. No level is opened in
    // this test, which leaves the background loader as the one to do it.
    EXPECT_FALSE(sprites->Contains("sp_kick_on"));
    catalogue().ArriveGroup("sunny_park");
    Run(0.5);
    EXPECT_TRUE(sprites->Contains("sp_kick_on"));
    catalogue().ArriveGroup("moon_lofi");
    catalogue().ArriveGroup("music");
    // One skeleton or clip a frame behind the menu: a level's 48 take under a second at 64 fps.
    Run(2.0);
    EXPECT_TRUE(engine().FindObjectOfType<ContentPreloader>()->completed());
}

TEST_F(LateContent, AFailedDownloadSaysWhyAndRetries) {
    ToMenu();
    // Fails before the level is opened, so the overlay has to show the reason at once instead of a
    // progress line.
    catalogue().FailGroup("moon_lofi", "HTTP 503");
    EXPECT_TRUE(log.Contains("Content \"moon_lofi\" did not arrive: HTTP 503"));
    Mode("moon_lofi")->OnClickHandler();
    Run(0.1);
    ASSERT_TRUE(Overlay());
    EXPECT_NE(OverlayText().find("could not be downloaded (HTTP 503)"), std::string::npos) << OverlayText();
    ASSERT_TRUE(Overlay()->btnRetry->gameObject().activeInHierarchy());
    EXPECT_FALSE(StageOpen());

    Click(*Overlay()->btnRetry);
    // One entry in all: opening the failed level and pressing Retry lead to a single request
    // between them.
    EXPECT_EQ(fetched, std::vector<std::string>{"moon_lofi"});  // asked for again
    Run(0.1);
    EXPECT_EQ(catalogue().GroupStatus("moon_lofi").state, ContentState::Pending);
    // rfind(..., 0) == 0 means "starts with". The level's name and the percentage are left open.
    EXPECT_EQ(OverlayText().rfind("Loading ", 0), 0u) << OverlayText();
    catalogue().ArriveGroup("moon_lofi");
    Run(0.2);
    EXPECT_TRUE(StageOpen());
}

TEST_F(LateContent, CancelLeavesTheMenuAndALaterArrivalOpensNothing) {
    ToMenu();
    Mode("sunny_park")->OnClickHandler();
    Run(0.1);
    Click(*Overlay()->btnCancel);
    Run(0.1);
    EXPECT_FALSE(Overlay()->gameObject().activeInHierarchy());
    // Cancel must drop the wait as well as hide the overlay, or this arrival would open a stage
    // the player had turned down.
    catalogue().ArriveGroup("sunny_park");
    Run(0.2);
    EXPECT_FALSE(StageOpen());
}

TEST_F(LateContent, ThePlayerPassesOverTracksStillOnTheirWay) {
    ToMenu();
    auto* player = engine().FindObjectOfType<SoundAutoNext>();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->currentSound, 0);
    // currentSound counts from 0, so tracks 2-4 are 1 to 3. The step passes over all three and
    // wraps round to 0; once they have arrived, the same call stops at 1.
    player->OnNextMusic(1);  // tracks 2-4 are not here: back to the first
    EXPECT_EQ(player->currentSound, 0);
    catalogue().ArriveGroup("music");
    player->OnNextMusic(1);
    EXPECT_EQ(player->currentSound, 1);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace

// The web and desktop games decode atlas pictures on a worker thread: a level opened early
// keeps its overlay until the pictures are in, then opens as before.
class LateContentOnAWorker : public LateContent {
protected:
    LateContentOnAWorker() : LateContent(true) {}
};

// Run under both fixtures, because pictures decoded within the frame and pictures handed to a
// worker become ready at different moments, and the menu must wait for either.
TEST_F(LateContent, TheMenuContentArrivingDuringTheBarHoldsTheMenuUntilItIsIn) { MenuContentArrivesDuringTheBar(); }
TEST_F(LateContentOnAWorker, TheMenuContentArrivingDuringTheBarHoldsTheMenuUntilItIsIn) {
    MenuContentArrivesDuringTheBar();
}

TEST_F(LateContentOnAWorker, ALevelOpenedEarlyWaitsForItsDecodedPicturesThenOpens) {
    ToMenu();
    Mode("sunny_park")->OnClickHandler();
    Run(0.1);
    auto* sprites = engine().GetSubsystem<grooble::SpriteRegistry>();
    EXPECT_FALSE(sprites->Contains("sp_kick_on"));
    catalogue().ArriveGroup("sunny_park");
    bool waitedOnDecoding = false;
    // Decoding takes real time, which simulated frames do not advance, so the limit is on the
    // steady clock. If the stage never opens, the loop ends and the check below fails instead of
    // hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!StageOpen() && std::chrono::steady_clock::now() < until) {
        host->Frame(1.0 / 64);
        if (StageContent::AtlasesDecoding(engine())) {
            // Shows that the loop really met the decoding state. Without it, the two checks below
            // could pass by never having run.
            waitedOnDecoding = true;
            ASSERT_TRUE(Overlay()->gameObject().activeInHierarchy());
            ASSERT_FALSE(StageOpen());
        }
        // Gives the worker real time between frames; otherwise the loop would spin through
        // thousands of frames while one picture decodes.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(waitedOnDecoding);  // a 2048 x 1688 picture is never back within the frame it was asked for
    ASSERT_TRUE(StageOpen());
    EXPECT_TRUE(sprites->Contains("sp_kick_on"));
    EXPECT_EQ(Stage()->Items().size(), 16u);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(LateContentOnAWorker, TheBackgroundLoaderTakesEverythingAsItArrives) {
    ToMenu();
    catalogue().ArriveGroup("sunny_park");
    catalogue().ArriveGroup("moon_lofi");
    catalogue().ArriveGroup("music");
    auto* preloader = engine().FindObjectOfType<ContentPreloader>();
    ASSERT_TRUE(preloader);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!preloader->completed() && std::chrono::steady_clock::now() < until) {
        host->Frame(1.0 / 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(preloader->completed());
    // completed() has to cover the worker too: no atlas may still be decoding once it is true.
    EXPECT_FALSE(StageContent::AtlasesDecoding(engine()));
    auto* sprites = engine().GetSubsystem<grooble::SpriteRegistry>();
    EXPECT_TRUE(sprites->Contains("sp_kick_on"));
    // Goes through the catalogue's own list of levels, so a level added later is checked without
    // touching this test.
    for (const std::string& level : StageContent::LevelPaths(engine()))
        EXPECT_TRUE(catalogue().Load<LevelAsset>(level)) << level;
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// Content: the generated levels, playlist and effect table load with every reference resolved;
// broken references fail with the asset and field named; the effect lookup; the performer's
// skeleton set-up; ad unlock through the ad facade, persisted across a restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/services/AdMediation.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/setup/Subsystems.h"
#include "game/services/MaxAdsManager.h"
#include "game/stage_core/SoundMusicData.h"
#include "game/stage_core/StageContent.h"
#include "game/stage_core/VfxAsset.h"
#include "tests/skeleton/TestSkeleton.h"
#include "tests/stage/StageFixture.h"

namespace stage_testing {
namespace {

// Checks stage content at three depths. Generated assets are loaded from disk when a directory
// with a catalogue exists. Small JSON levels handed to the catalogue in memory must either load or
// fail with one precise error. Levels built in code are opened on the fixture's stage, where
// placed performers and palette entries show what became of the data. The tests on a bare engine
// register the stage templates before loading a level, because a level names its slot template and
// fails to load if the name is unknown. An empty result from the directory lookup makes the
// generated-content test skip instead of fail.
std::string AssetsDir() {
    const char* env = std::getenv("GROOBLE_ASSETS_DIR");
    // A variable that is set but empty counts as unset, so the directory built into the binary is
    // used.
    const std::string dir = env && *env ? env : GROOBLE_ASSETS_DIR;
    return std::filesystem::exists(dir + "/catalogue.json") ? dir : std::string();
}

TEST(StageContentTest, GeneratedLevelsPlaylistAndEffectsLoadWithEveryReference) {
    const std::string dir = AssetsDir();
    if (dir.empty()) GTEST_SKIP() << "no generated assets";
    StandardEngine engine;
    AssetCatalogue::Of(engine).SetRoot(dir);
    RegisterStageTemplates(engine);
    // Capturing starts before the first load, so the check at the end covers the atlases, levels,
    // playlist and effects together.
    LogCapture log;
    ASSERT_TRUE(StageContent::EnsureAtlases(engine));
    const auto paths = StageContent::LevelPaths(engine);
    // The count is exact: adding or dropping a generated level means changing this number too.
    ASSERT_EQ(paths.size(), 3u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto* level = AssetCatalogue::Of(engine).Load<LevelAsset>(path);
        // The latest captured error becomes the failure message, so a broken level reports its own
        // cause.
        ASSERT_NE(level, nullptr) << (log.Errors().empty() ? "" : log.Errors().back());
        EXPECT_EQ(level->itemSound, engine.FindTemplate(kSlotTemplate));
        EXPECT_FALSE(level->levelItems.empty());
        EXPECT_GE(level->levelBackgroundMode.size(), 2u);
        // One item off the centre is enough; a level whose items all have pan 0 fails.
        bool panned = false;  // the sources place the characters across the stage
        for (const auto& item : level->levelItems) panned |= item->pan != 0;
        EXPECT_TRUE(panned);
        // Adding 0.5 before the cast rounds to the nearest frame at 48000 frames a second: a 2
        // second loop gives 96000.5, cut to 96000, and a product of 95999.99 also gives 96000
        // rather than 95999.
        const auto loopFrames = int64_t(level->timeReset * 48000.0 + 0.5);
        for (const auto& item : level->levelItems) {
            EXPECT_NE(item->iconOn, nullptr);
            EXPECT_NE(item->iconOff, nullptr);
            ASSERT_NE(item->skeletonDataAsset, nullptr);
            EXPECT_NE(item->skeletonDataAsset->FindAnimation("Idle"), nullptr);
            for (const auto& v : item->animSoundConfig) {
                // The match is to the frame: a clip even one frame longer or shorter than its
                // level's loop fails, and the message names the item and variation.
                EXPECT_EQ(v.sound.frames(), loopFrames) << item->id << " " << v.animationName;
                EXPECT_NE(item->skeletonDataAsset->FindAnimation(v.animationName), nullptr);
            }
        }
    }
    auto* playlist = AssetCatalogue::Of(engine).Load<SoundMusicData>(StageContent::kPlaylistPath);
    ASSERT_NE(playlist, nullptr);
    ASSERT_FALSE(playlist->dataSounds.empty());
    for (const auto& track : playlist->dataSounds) EXPECT_GT(track.length, 10.0) << track.id;
    auto* vfx = AssetCatalogue::Of(engine).Load<VfxAsset>(StageContent::kVfxPath);
    ASSERT_NE(vfx, nullptr);
    for (const auto& v : vfx->vfxModeData) {
        EXPECT_NE(v.vfxAppear, nullptr);
        EXPECT_NE(v.vfxMusicPlay, nullptr);
    }
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// One faulty level. The json is the whole file text, and the field is searched for as a substring
// of the error, so it can be a bare field name or a path together with its message.
struct BrokenCase {
    const char* name;
    const char* json;
    const char* field;  // named in the error
};

class BrokenLevelTest : public ::testing::TestWithParam<BrokenCase> {};

// Each case goes through the real loader from an in-memory file. The load must give null and log a
// single error that holds both the file name and the expected field text.
TEST_P(BrokenLevelTest, FailsWithTheAssetAndTheFieldNamed) {
    StandardEngine engine;
    RegisterStageTemplates(engine);
    // Takes the registry the engine already holds and adds one only if there is none.
    auto& sprites = engine.GetSubsystem<SpriteRegistry>() ? *engine.GetSubsystem<SpriteRegistry>()
                                                          : engine.AddSubsystem(std::make_unique<SpriteRegistry>());
    // The one sprite the cases can refer to; any other icon name is a missing reference.
    Sprite ok;
    ok.name = "ok";
    sprites.Add(ok);
    const std::string text = GetParam().json;
    AssetCatalogue::Of(engine).AddFile("levels/bad.json", std::vector<uint8_t>(text.begin(), text.end()));
    LogCapture log;
    EXPECT_EQ(AssetCatalogue::Of(engine).Load<LevelAsset>("levels/bad.json"), nullptr);
    // Exactly one error: a loader that reports the same fault twice, or logs follow-on errors
    // after it, fails here.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("levels/bad.json"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find(GetParam().field), std::string::npos) << log.Errors()[0];
}

// Opens the JSON object and ends after a comma, so each case must go on with timeReset, itemSound
// and levelItems and close the brace itself.
#define LEVEL_HEAD R"({"modeId": "m", "isUsingForm2": false, "levelBackgroundMode": ["ok"], "isActiveAds": false, )"
// Both arguments must be string literals, since the text is joined by the compiler. They land
// inside JSON quotes: ITEM("nope", "") yields "iconOn": "nope". The id is fixed as "a", so using
// the macro twice in one level produces the duplicate id that DuplicateId needs.
#define ITEM(icon, clip)                                                                                      \
    R"({"id": "a", "iconOn": ")" icon                                                                         \
    R"(", "iconOff": "ok", "isAds": false, "animSoundConfig": [{"animationName": "Sound_1", "sound": ")" clip \
    R"("}]})"
// Unlike the arguments of ITEM, pan is pasted without JSON quotes: "1.5" becomes the number 1.5,
// while "\"left\"" becomes the JSON string "left", which gives the not-a-number case.
#define PANNED(pan)                                                               \
    R"({"id": "a", "iconOn": "ok", "iconOff": "ok", "isAds": false, "pan": )" pan \
    R"(, "animSoundConfig": [{"animationName": "Sound_1", "sound": ""}]})"

// Apart from NotJson, each case is a complete level with one fault, so the single error can only
// come from that fault. Indexes in the expected paths count from 0: DuplicateId blames
// levelItems[1], the second holder of the id. The case names become test name suffixes, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Stage, BrokenLevelTest,
    ::testing::Values(
        BrokenCase{"MissingSprite",
                   LEVEL_HEAD
                   R"("timeReset": 1, "itemSound": "SoundGameplayItem", "levelItems": [)" ITEM("nope", "") "]}",
                   "levelItems[0].iconOn: no sprite \"nope\""},
        BrokenCase{
            "MissingClip",
            LEVEL_HEAD
            R"("timeReset": 1, "itemSound": "SoundGameplayItem", "levelItems": [)" ITEM("ok", "clips/none.ogg") "]}",
            "levelItems[0].animSoundConfig[0].sound"},
        BrokenCase{"UnknownSlotTemplate", LEVEL_HEAD R"("timeReset": 1, "itemSound": "NoSuchSlot", "levelItems": []})",
                   "itemSound: no template \"NoSuchSlot\""},
        BrokenCase{"ZeroLoop", LEVEL_HEAD R"("timeReset": 0, "itemSound": "SoundGameplayItem", "levelItems": []})",
                   "timeReset"},
        BrokenCase{
            "NoVariation",
            LEVEL_HEAD
            R"("timeReset": 1, "itemSound": "SoundGameplayItem", "levelItems": [{"id": "a", "iconOn": "ok", "iconOff": "ok", "isAds": false, "animSoundConfig": []}]})",
            "levelItems[0].animSoundConfig"},
        BrokenCase{"DuplicateId",
                   LEVEL_HEAD R"("timeReset": 1, "itemSound": "SoundGameplayItem", "levelItems": [)" ITEM(
                       "ok", "") "," ITEM("ok", "") "]}",
                   "levelItems[1].id"},
        BrokenCase{"PanPastHardRight",
                   LEVEL_HEAD R"("timeReset": 1, "itemSound": "SoundGameplayItem", "levelItems": [)" PANNED("1.5") "]}",
                   "levelItems[0].pan: must be between -1 and 1"},
        BrokenCase{"PanNotANumber",
                   LEVEL_HEAD
                   R"("timeReset": 1, "itemSound": "SoundGameplayItem", "levelItems": [)" PANNED("\"left\"") "]}",
                   "levelItems[0].pan: not a number"},
        BrokenCase{"NotJson", "{", "not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// A valid level with a single item, and the pan that item must have after loading.
struct PanCase {
    const char* name;
    const char* json;
    float pan;
};
class LevelPanTest : public ::testing::TestWithParam<PanCase> {};

// Loads each level the same way as the broken ones, but here it must succeed. A level that leaves
// the field out gets 0, so pan stays optional in the format.
TEST_P(LevelPanTest, IsReadAndAnOlderLevelWithoutOneIsCentred) {
    StandardEngine engine;
    RegisterStageTemplates(engine);
    Sprite ok;
    // Both icons of every case name this sprite; without it the load would fail as in
    // MissingSprite.
    ok.name = "ok";
    engine.GetSubsystem<SpriteRegistry>()->Add(ok);
    const std::string text = GetParam().json;
    AssetCatalogue::Of(engine).AddFile("levels/l.json", std::vector<uint8_t>(text.begin(), text.end()));
    LogCapture log;
    auto* level = AssetCatalogue::Of(engine).Load<LevelAsset>("levels/l.json");
    ASSERT_NE(level, nullptr) << (log.Errors().empty() ? "" : log.Errors().front());
    ASSERT_EQ(level->levelItems.size(), 1u);
    // Compares with a tolerance of a few float steps, because -0.4 has no exact binary form.
    EXPECT_FLOAT_EQ(level->levelItems[0]->pan, GetParam().pan);
}

// HardRight sits on the limit itself: 1 is accepted here, while 1.5 is rejected by the
// broken-level cases, so the range includes its end.
INSTANTIATE_TEST_SUITE_P(
    Stage, LevelPanTest,
    ::testing::Values(
        PanCase{"WithoutPan",
                LEVEL_HEAD R"("timeReset": 1, "itemSound": "SoundGameplayItem", "levelItems": [)" ITEM("ok", "") "]}",
                0.0f},
        PanCase{"Left",
                LEVEL_HEAD R"("timeReset": 1, "itemSound": "SoundGameplayItem", "levelItems": [)" PANNED("-0.4") "]}",
                -0.4f},
        PanCase{"HardRight",
                LEVEL_HEAD R"("timeReset": 1, "itemSound": "SoundGameplayItem", "levelItems": [)" PANNED("1") "]}",
                1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Two entries share the mode m1 and differ only in their first template, so getting &a back proves
// that the earlier entry wins. With no mode selected, or one that differs only in case, the lookup
// gives null.
TEST(StageContentTest, EffectLookupTakesTheFirstEntryOfTheOpenModeOnly) {
    StandardEngine engine;
    auto& data = engine.CreateObject({.name = "Data"}).AddComponent<DataController>();
    Template a{"a", "", nullptr}, b{"b", "", nullptr};
    // Each entry is the mode id, the appear template and the music template, in that order.
    VfxAsset vfx{{{"m1", &a, nullptr}, {"m1", &b, nullptr}, {"m2", &b, nullptr}}};
    data.vfxAsset = &vfx;
    EXPECT_EQ(data.GetVfxDataByModeId(), nullptr) << "no mode opened yet";
    data.selectMode = "m1";
    ASSERT_NE(data.GetVfxDataByModeId(), nullptr);
    EXPECT_EQ(data.GetVfxDataByModeId()->vfxAppear, &a);
    data.selectMode = "M1";
    EXPECT_EQ(data.GetVfxDataByModeId(), nullptr) << "ordinal comparison";
}

class PerformerSkeletonTest : public StageFixture {};

// Follows one performer through its animations: the first variation's dance as soon as it is
// placed, the second variation's after a further second, and Idle once paused.
TEST_F(PerformerSkeletonTest, TrimmedSkinIdleAnimationAndVariationDances) {
    LevelAsset* level = MakeLevel("sk", 2);
    GroobleLevelItem& item = *level->levelItems[0];
    item.skeletonDataAsset = grooble::test::Dancer();
    // The spaces on both sides are deliberate: the skeleton's skin is called "alpha", so it is
    // found only if the name is trimmed first.
    item.skinName = "  alpha ";
    item.animSoundConfig[0].animationName = "Dance";
    item.animSoundConfig[1].animationName = "Bounce";
    Open(*level);
    Tap(Icon(0));
    CharacterItemController* p = Performer(0);
    ASSERT_NE(p, nullptr);
    SkeletonGraphic& g = *p->animation;
    ASSERT_NE(g.skeleton()->skin(), nullptr);
    EXPECT_EQ(g.skeleton()->skin()->name(), "alpha");
    EXPECT_EQ(p->IdleAnimationName(), "Idle");
    EXPECT_EQ(g.animationState()->GetCurrent(0)->animation().name, "Dance");
    Run(1.0);
    EXPECT_EQ(g.animationState()->GetCurrent(0)->animation().name, "Bounce");
    p->Pause();
    EXPECT_EQ(g.animationState()->GetCurrent(0)->animation().name, "Idle");
}

// The open mode's effect pair on every performer. The test templates place their root off the
// origin, as an authored object may be; the performer puts it at its own origin.
class PerformerEffectsTest : public StageFixture {
protected:
    static GameObject& Build(Engine& e, GameObject* parent, const char* name) {
        GameObject& g = e.CreateObject({.name = name, .parent = parent, .rect = true});
        // Any non-zero position works. Starting at 0, 0 would let AtOrigin pass even if the
        // performer never moved the effect.
        g.rect().anchoredPosition = {40, 60};
        return g;
    }
    // The effect table is a member of this class and is destroyed before the base fixture's
    // members, so the pointer to it is cleared while it is still valid.
    void TearDown() override { data->vfxAsset = nullptr; }
    // A missing effect counts as not at the origin, so the expectation fails instead of
    // dereferencing null.
    static bool AtOrigin(const GameObject* g) {
        return g && g->transform().anchoredPosition.x == 0 && g->transform().anchoredPosition.y == 0;
    }
    Template appear{"FxAppear", "Vfx/FxAppear",
                    [](Engine& e, GameObject* p) -> GameObject& { return Build(e, p, "FxAppear"); }};
    Template music{"FxMusic", "Vfx/FxMusic",
                   [](Engine& e, GameObject* p) -> GameObject& { return Build(e, p, "FxMusic"); }};
    VfxAsset vfx;
};

TEST_F(PerformerEffectsTest, ThePairAppearsAtTheOriginAndTheMusicEffectShowsOnlyWhileSounding) {
    // The first entry belongs to another mode and has the pair swapped. Taking the first entry
    // regardless of mode would make FxAppear the music effect, and the name check below would
    // fail.
    vfx.vfxModeData = {{"other", &music, &appear}, {"fx", &appear, &music}};
    data->vfxAsset = &vfx;
    Open(*MakeLevel("fx", 2));
    Tap(Icon(0));
    Tap(Icon(1));
    CharacterItemController* a = Performer(0);
    CharacterItemController* b = Performer(1);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(AtOrigin(a->gameObject().Find("FxAppear(Clone)")));
    ASSERT_NE(a->vfxPlayMusic.Get(), nullptr);
    EXPECT_EQ(a->vfxPlayMusic->name(), "FxMusic(Clone)") << "the pair of the open mode, in its order";
    EXPECT_TRUE(AtOrigin(a->vfxPlayMusic.Get()));
    EXPECT_TRUE(a->vfxPlayMusic->activeSelf()) << "the first performer sounds at once";
    EXPECT_FALSE(b->vfxPlayMusic->activeSelf()) << "a later one waits for the tick";
    Run(1.0);
    EXPECT_TRUE(b->vfxPlayMusic->activeSelf());
    // No frames run between the presses and the checks: muting hides the effect at once, and
    // unmuting brings it back without waiting for a tick.
    b->muteButton->ClickEvent.Invoke();
    EXPECT_FALSE(b->vfxPlayMusic->activeSelf());
    b->muteButton->ClickEvent.Invoke();
    EXPECT_TRUE(b->vfxPlayMusic->activeSelf());
}

// The table has an entry, but not for the mode "plain", so the performer gets no effect pair.
// Placing, muting, unmuting and a second of play must all work with the music effect null and log
// no error.
TEST_F(PerformerEffectsTest, AModeWithoutAPairPlaysWithoutEffects) {
    vfx.vfxModeData = {{"other", &appear, &music}};
    data->vfxAsset = &vfx;
    Open(*MakeLevel("plain", 1));
    // Created after the stage is opened, so only errors from the placement onwards count.
    LogCapture log;
    Tap(Icon(0));
    CharacterItemController* a = Performer(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->vfxPlayMusic.Get(), nullptr);
    EXPECT_EQ(a->gameObject().Find("FxAppear(Clone)"), nullptr);
    a->muteButton->ClickEvent.Invoke();
    a->muteButton->ClickEvent.Invoke();
    Run(1.0);
    EXPECT_GE(a->audioSource->startFrame(), 0);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// Ad unlock through the real facade with the recording ad client, kept in a preference file.
class AdUnlockTest : public StageFixture {
protected:
    // The process id keeps test processes running side by side apart. Within one process the path
    // stays the same, which lets the second engine and the destructor reach the file the fixture
    // writes.
    static std::string PrefsPath() {
        return (std::filesystem::temp_directory_path() / ("stage_ads_" + std::to_string(::getpid()) + ".json"))
            .string();
    }
    // The path function is static because it is called before the base fixture has been
    // constructed.
    AdUnlockTest() : StageFixture(std::make_unique<FilePrefsBackend>(PrefsPath())) {}
    // Without the removal, an unlock stored by one test could show up in the next one run by the
    // same process.
    ~AdUnlockTest() override { std::remove(PrefsPath().c_str()); }

    // Installs the recording ad and analytics clients, then the ads manager, and only then opens
    // the level. The raw pointers stay behind to drive and inspect clients that Services now owns.
    void SetUp() override {
        auto client = std::make_unique<RecordingAdMediation>();
        ads = client.get();
        Services::Of(engine).SetAdMediation(std::move(client));
        auto rec = std::make_unique<RecordingAnalytics>();
        analytics = rec.get();
        Services::Of(engine).SetAnalytics(std::move(rec));
        // This local hides the fixture's stage manager of the same name until the end of SetUp;
        // the tests below use the fixture's one again.
        auto& manager = engine.CreateObject({.name = "MaxAdsManager"}).AddComponent<MaxAdsManager>();
        manager.MaxSdkKey = std::string(MaxAdsManager::kSdkKeyLength, 'k');
        manager.idReward = "0123456789abcdef";
        ads->readyUnit = manager.idReward;
        level = MakeLevel("lock", 3);
        // Set before the level is opened. Entry 0 stays free as the contrast to the locked entry
        // 1.
        level->levelItems[1]->isAds = true;
        Open(*level);
        ads->FireInitialized();
        Run(0.1);
        ads->FireLoaded();
        Run(0.1);
    }
    RecordingAdMediation* ads = nullptr;
    RecordingAnalytics* analytics = nullptr;
    LevelAsset* level = nullptr;
};

// Taps the overlay twice: the first ad is closed without a reward, the second pays out. Only the
// second may clear the lock and write the item's id to the preferences, and a second engine then
// reads the same file.
TEST_F(AdUnlockTest, ACompletedViewUnlocksForGoodAndADismissedOneDoesNot) {
    EXPECT_FALSE(Entry(0).isLocked()) << "isAds false never shows the overlay";
    ASSERT_TRUE(Entry(1).isLocked());
    Tap(Entry(1).btnClickAds->gameObject());
    ASSERT_EQ(ads->shows.size(), 1u);
    EXPECT_EQ(ads->shows[0].second, "reward_ads");
    ads->FireHidden();  // closed without the reward
    Run(0.1);
    EXPECT_TRUE(Entry(1).isLocked());
    // The key must be absent altogether, not stored as 0.
    EXPECT_FALSE(PlayerPrefs::Of(engine).HasKey("lock_c1"));

    // Reports another ad as loaded before the second tap, since the first has already been shown.
    ads->FireLoaded();
    Run(0.1);
    Tap(Entry(1).btnClickAds->gameObject());
    ads->FireReward();
    ads->FireHidden();
    Run(0.1);
    EXPECT_FALSE(Entry(1).isLocked());
    EXPECT_EQ(PlayerPrefs::Of(engine).GetInt("lock_c1"), 1);
    const AnalyticsEvent click{"click_reward_lock_c1", {{"click_ads_reward", std::string("click_ads_reward")}}};
    const AnalyticsEvent done{"complete_reward_lock_c1", {{"complete_reward", std::string("complete_reward")}}};
    // Both taps log a click, but only the rewarded view logs a completion: 2 and 1.
    EXPECT_EQ(std::count(analytics->events.begin(), analytics->events.end(), click), 2);
    EXPECT_EQ(std::count(analytics->events.begin(), analytics->events.end(), done), 1);

    // A new run of the game on the same store opens the entry unlocked.
    {
        // The first engine is still alive here, so the unlock must already have reached the file
        // and cannot depend on a save at shutdown.
        StandardEngine second;
        PlayerPrefs::Install(second, std::make_unique<FilePrefsBackend>(PrefsPath()));
        GameObject& root = second.CreateObject({.name = "Canvas", .rect = true});
        root.AddComponent<Canvas>();
        LoadLevelController& screen = BuildStageScreen(second, root);
        LevelAsset again;
        again.modeId = "lock";
        again.itemSound = second.FindTemplate(kSlotTemplate);
        for (int k = 0; k < 3; ++k) {
            GroobleLevelItem& i = again.AddItem();
            // The ids must match those of the first level, because an unlock is stored under the
            // item's id.
            i.id = "lock_c" + std::to_string(k);
            // Items 1 and 2 both ask for an ad, but only lock_c1 was stored. Item 2 must stay
            // locked, which shows that the unlock belongs to one item and not to the level.
            i.isAds = k >= 1;
        }
        screen.OnLoadGamePlay(&again);
        second.Advance(0.1);
        ASSERT_EQ(screen.Items().size(), 3u);
        EXPECT_FALSE(screen.Items()[1]->isLocked()) << "unlocked in the earlier run";
        EXPECT_TRUE(screen.Items()[2]->isLocked());
        // Leaves the stage and runs a moment of frames while the level still exists: it is a local
        // declared after the engine, so it is destroyed first.
        screen.OnBackMenuHandler();
        second.Advance(0.1);
    }
}

// Calls the button's event directly and runs no frames, so the analytics event must be logged
// within the click itself, exactly once.
TEST_F(AdUnlockTest, ResetLogsItsEvent) {
    manager->resetButton->ClickEvent.Invoke();
    const AnalyticsEvent reset{"click_reset", {{"click_reset", std::string("click_reset")}}};
    EXPECT_EQ(std::count(analytics->events.begin(), analytics->events.end(), reset), 1);
}

}  // namespace
}  // namespace stage_testing

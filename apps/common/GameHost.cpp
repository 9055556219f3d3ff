/*
 * Builds one engine with its subsystems and local service clients in the constructor, then boots
 * it through an ordered list of closures. The list reads the settings, checks that the content
 * catalogue is there, brings in the boot atlases, registers scenes and keys, and opens the loading
 * scene. Boot runs the list in one go; a backend can instead run it step by step, calling
 * BootWaiting in between when atlases decode in the background. The steps hold references to the
 * host and its engine, so the host must outlive the list.
 */
#include "apps/common/GameHost.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/ImageDecoder.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/services/Services.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/PartnerAdNetwork.h"
#include "engine/services/Settings.h"
#include "engine/setup/Subsystems.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/UiRenderer.h"
#include "game/menus/LoadingPresenter.h"
#include "game/scenes/GameScenes.h"
#include "game/stage_core/StageContent.h"
#include "game/session/StageKeys.h"

using namespace grooble;

GameHost::GameHost(GameHostOptions options) : options_(std::move(options)) {
    // Filled in before anything reads them: assetsDir becomes the asset root below, and the
    // settings file is read in the first boot step.
    if (options_.assetsDir.empty()) options_.assetsDir = GROOBLE_DEFAULT_ASSETS;
    if (options_.defaultSettingsFile.empty()) options_.defaultSettingsFile = GROOBLE_DEFAULT_SETTINGS;
    EngineConfig config;
    config.seed = options_.seed;
    config.screenWidth = options_.screenWidth;
    config.screenHeight = options_.screenHeight;
    config.wallClockStart = options_.wallClockStart;
    engine_ = std::make_unique<Engine>(config);
    Engine& e = *engine_;

    SubsystemsDesc subsystems;
    if (!options_.prefsFile.empty()) subsystems.prefs = std::make_unique<FilePrefsBackend>(options_.prefsFile);
    subsystems.assetsRoot = options_.assetsDir;
    subsystems.decode = options_.backgroundDecode ? ImageDecoder::Mode::Thread : ImageDecoder::Mode::Synchronous;
    subsystems.render.width = options_.renderWidth;
    subsystems.render.height = options_.renderHeight;
    InstallSubsystems(e, std::move(subsystems));
    // The local outside clients: an in-game ad break, the partner network, analytics lines, the
    // attribution start-up, a review flow that answers like a store, a reminder schedule file.
    // The backends replace what they can do for real (the web's console and notifications, the
    // desktop's browser).
    Services& services = Services::Of(e);
    // The file clients get the engine's clock through this closure, so a wallClockStart given in
    // the options reaches them too.
    const auto wallClock = [&e] { return e.time().WallClockNow(); };
    services.SetAdMediation(std::make_unique<LocalAdMediation>(e));
    services.SetPartnerAdNetwork(std::make_unique<LocalPartnerAdNetwork>(options_.partnerRevenueFile));
    services.SetAnalytics(std::make_unique<FileAnalytics>(options_.analyticsFile, wallClock));
    services.SetSecondAnalytics(std::make_unique<FileSecondAnalytics>(options_.secondAnalyticsFile, wallClock));
    services.SetAttribution(std::make_unique<LocalAttribution>());
    services.SetStoreReview(std::make_unique<LocalStoreReview>(e));
    services.SetNotifications(std::make_unique<FileNotifications>(options_.notificationsFile, wallClock));
    services.SetUrlOpener(std::make_unique<LogUrlOpener>());
    services.SetShareSheet(std::make_unique<LogShareSheet>());
    // Outside clients answer on the main thread, before the frame's game code runs.
    e.AddPhaseHook(FramePhase::Input, "Http", [&e] {
        // Looked up on every frame because the backend calls SetHttp after this constructor; until
        // then there is nothing to poll.
        if (IHttpClient* http = Services::Of(e).http()) http->Poll();
    });
}

GameHost::~GameHost() = default;

UiRenderer& GameHost::renderer() { return UiRenderer::Of(*engine_); }
AudioEngine& GameHost::audio() { return AudioEngine::Of(*engine_); }

void GameHost::SetHttp(std::unique_ptr<IHttpClient> http) { Services::Of(*engine_).SetHttp(std::move(http)); }

bool GameHost::Boot() {
    for (const auto& step : BootSteps())
        if (!step()) return false;
    return true;
}

bool GameHost::BootWaiting() {
    // Polls before asking, so an atlas that has just finished is delivered in this call and no
    // longer counts as decoding.
    ImageDecoder::Of(*engine_).Poll();
    return StageContent::AtlasesDecoding(*engine_);
}

std::vector<std::function<bool()>> GameHost::BootSteps(bool decodeInBackground) {
    Engine& e = *engine_;
    // What the loading screen and the services need now; the rest loads during the bar.
    const bool background = decodeInBackground && ImageDecoder::Of(e).mode() == ImageDecoder::Mode::Thread;
    // Makes one boot step for one atlas. In the foreground the step returns the load's own result;
    // in the background it only files the request and returns true, so a failed decode shows up in
    // the step after the atlases.
    const auto atlas = [&e, background](const char* name) {
        return [&e, background, name] {
            const auto only = [name](const std::string& path) { return path == name; };
            if (!background) return StageContent::EnsureAtlases(e, only);
            StageContent::RequestAtlases(e, only);
            return true;
        };
    };
    return {
        [this, &e] {
            Settings& settings = Settings::Of(e);
            bool ok = settings.LoadFile(options_.defaultSettingsFile);
            // LoadFile stands left of && so that every file is still read after an earlier one
            // failed; the other way round, the first failure would skip the rest.
            for (const std::string& file : options_.settingsFiles) ok = settings.LoadFile(file) && ok;
            for (const std::string& assignment : options_.settingOverrides)
                if (!settings.SetFromArgument(assignment)) {
                    Log::Error("Setting '" + assignment + "' is not of the form key=value");
                    ok = false;
                }
            // Tested only after all files and overrides, so one run logs each malformed override
            // instead of stopping at the first.
            if (!ok) return false;
            StageContent::Register(e);
            if (!AssetCatalogue::Of(e).FindFile(StageContent::kCataloguePath)) {
                Log::Error("Content catalogue " + AssetCatalogue::Of(e).FullPath(StageContent::kCataloguePath) +
                           " is missing (build the content first)");
                return false;
            }
            return true;
        },
        atlas("atlases/loading.json"),
        atlas("atlases/ui.json"),
        atlas("atlases/vfx.json"),
        [&e] {
            // A boot atlas that failed in the background is loaded (and its error logged) here.
            if (!StageContent::EnsureAtlases(e, [](const std::string& path) {
                    // Keep this list equal to the atlas steps above: a background atlas left out
                    // here would not have its failure stop the boot.
                    return path == "atlases/loading.json" || path == "atlases/ui.json" || path == "atlases/vfx.json";
                }))
                return false;
            // Comes before the last step, which loads a scene by name and so needs the scenes
            // registered.
            RegisterGameScenes(e);
            InstallStageKeys(e);
            return true;
        },
        [&e] {
            e.LoadScene(kLoadingScene);
            return true;
        },
    };
}

void GameHost::SetLoadingHeadStart(double seconds) { engine_->Singleton<LoadingHeadStart>().seconds = seconds; }

void GameHost::Frame(double seconds) { engine_->Frame(seconds); }

// The web game's entry points. The page (web/loader.js) downloads the code and the loading pack
// with a progress bar, creates the module, hands the pack over (grooble_web_load_pack),
// announces the packs still to come, the boot pack first (grooble_web_expect_pack), then starts the game
// (grooble_web_start); the game then runs on animation frames, its time following the audio
// clock, while the page streams the other packs in (grooble_web_pack_progress,
// grooble_web_add_pack, grooble_web_pack_failed). Also the test hook behind window.grooble
// (grooble_web_command).
// Main thread only.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/common/GameHost.h"
#include "apps/web/WebHook.h"
#include "apps/web/WebMixLink.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/assets/AssetPack.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/web/WebAudioDevice.h"
#include "engine/platform/web/WebInput.h"
#include "engine/platform/web/WebLiveRegion.h"
#include "engine/platform/web/WebPrefsBackend.h"
#include "engine/platform/web/WebPresenter.h"
#include "engine/platform/web/WebServices.h"
#include "engine/platform/web/WebShareSheet.h"
#include "engine/platform/web/WebMixExport.h"
#include "engine/platform/web/WebVideoExport.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/ui/UiRenderer.h"
#include "game/scenes/GameScenes.h"
#include "game/session/StageDescription.h"

using namespace grooble;

namespace {

struct WebGame {
    std::unique_ptr<GameHost> host;
    std::unique_ptr<web::WebAudioDevice> audio;
    std::unique_ptr<web::WebPresenter> presenter;
    std::unique_ptr<web::WebInput> input;
    std::unique_ptr<WebHook> hook;
    double lastGameTime = 0;
    double frameMs = 0;  // main-thread milliseconds in the game's frames (update, draw list, drawing)
    double lastFrameAt = 0;  // steady seconds of the previous animation frame
    bool started = false;
    std::vector<std::function<bool()>> bootSteps;  // what is left of the start (grooble_web_boot_step)
    size_t bootStep = 0;
    bool firstDrawn = false;  // the start's one frame under the page's own loading screen
    std::unique_ptr<web::WebLiveRegion> live;
    uint64_t describedAtFrame = 0;
    std::string liveCandidate;  // the latest description, not yet settled
    double liveCandidateSince = 0;
};

WebGame& Game() {
    static WebGame game;
    return game;
}

// Files the pack places outside the asset catalogue (absolute paths: settings, the font).
bool WriteVirtualFile(const std::string& path, const uint8_t* data, size_t size) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The pack, as loaded before the engine exists: catalogue paths and their bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>>& PendingAssets() {
    static std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    return files;
}

// Packs announced before the catalogue exists: group, files, bytes.
struct ExpectedPack {
    std::string group;
    std::vector<std::string> files;
    uint64_t bytes = 0;
};
std::vector<ExpectedPack>& ExpectedPacks() {
    static std::vector<ExpectedPack> packs;
    return packs;
}

// Commands stamped in one frame must reach the mixer before it renders their frame, so the
// clock's look-ahead follows the measured gap between frames (10 fps at 4x throttling is 100 ms
// of main thread the mixer does not wait for). The stamps' grid stays put. Growing moves game
// time forward; `delta` (seconds this frame advances anyway) keeps the step inside what the
// engine runs in one frame, so growth never costs a re-tie. Shrinking (30 ms a second) runs
// game time 3 % slow for a while.
void KeepClockAhead(WebGame& g, double now, double delta) {
    static constexpr audio::AheadSizing kSizing{.minFrames = audio::AudioClock::kDefaultLookAheadFrames,
                                                .maxFrames = 14400, .margin = 1.5, .extraFrames = 1200,
                                                .shrinkFramesPerSecond = 1440};
    audio::AudioClock& clock = g.host->audio().clock();
    const double gap = g.lastFrameAt > 0 ? now - g.lastFrameAt : 0;
    g.lastFrameAt = now;
    const int before = clock.lookAheadFrames();
    int next = audio::NextAheadFrames(kSizing, before, int64_t(gap * audio::kSampleRate), gap, 3 * kSizing.maxFrames);
    if (next > before) next = before + std::min(next - before, std::max(0, int((0.9 * kMaxFrameDelta - delta) * audio::kSampleRate)));
    clock.SetLookAhead(next);
    static int logged = kSizing.minFrames;
    if (next >= logged + logged / 4 || (next == kSizing.minFrames && logged != next)) {
        Log::Info("web audio: clock look-ahead " + std::to_string(next * 1000 / audio::kSampleRate) + " ms (frame gap " +
                  std::to_string(int(gap * 1000)) + " ms)");
        logged = next;
    }
}

// The screen described in words for screen readers, into the page's live region. The text is
// built a few times a second (every 8th game frame) and written only once the stage has settled
// (no slot rising or dropping away) and the text has stayed the same for kLiveSettleSeconds, so
// an animation is read once, as it ends, and not step by step.
constexpr double kLiveSettleSeconds = 0.5;
void UpdateLiveRegion(WebGame& g) {
    const uint64_t frame = g.host->engine().time().frameCount;
    if (g.live && frame < g.describedAtFrame + 8) return;
    if (!g.live) g.live = std::make_unique<web::WebLiveRegion>("live");
    g.describedAtFrame = frame;
    const double now = g.host->engine().time().unscaledTime;
    std::string text = ScreenSettling(g.host->engine()) ? std::string() : DescribeScreen(g.host->engine());
    if (text != g.liveCandidate || text.empty()) {
        g.liveCandidate = std::move(text);
        g.liveCandidateSince = now;
    } else if (now - g.liveCandidateSince >= kLiveSettleSeconds) {
        g.live->Set(g.liveCandidate);
    }
}

EM_BOOL OnAnimationFrame(double, void*) {
    WebGame& g = Game();
    g.audio->Pump();
    AudioEngine& audio = g.host->audio();
    const double now = SteadySeconds();
    const audio::DevicePosition position = g.audio->position();
    KeepClockAhead(g, now, audio.clock().GameTimeFor(position, now, g.audio->blockFrames()) - g.lastGameTime);
    const double target = audio.clock().GameTimeFor(position, now, g.audio->blockFrames());
    const double delta = target - g.lastGameTime;
    if (delta > 0) {
        g.lastGameTime = target;
        g.hook->Tick();
        PollMixLink(g.host->engine());
        const double t0 = emscripten_get_now();
        g.host->Frame(delta);
        g.frameMs += emscripten_get_now() - t0;
        UpdateLiveRegion(g);
        if (delta > kMaxFrameDelta) {
            // The engine dropped part of a stall the audio played through: game time goes on
            // from its last step, tied to the device's frame again, instead of staying behind.
            audio.Retie();
            g.lastGameTime = audio.clock().GameTimeFor(g.audio->position(), SteadySeconds(), g.audio->blockFrames());
            Log::Info("web audio: game clock re-tied after a " + std::to_string(int(delta * 1000)) + " ms stall");
        }
    }
    g.audio->Pump();
    return EM_TRUE;
}

// A downloaded pack (engine/assets/AssetPack.h), checked whole before any file is taken:
// absolute paths go to the virtual file system, the rest to `add`. Returns the file count, or
// -1 (logged) for a broken pack.
int ReadPack(const uint8_t* data, int size, const std::function<void(std::string, std::vector<uint8_t>)>& add) {
    AssetPack pack = ReadAssetPack(data, size > 0 ? size_t(size) : 0);
    if (!pack) {
        Log::Error(pack.error);
        return -1;
    }
    for (AssetPackEntry& entry : pack.entries) {
        const uint8_t* bytes = data + entry.offset;
        if (entry.placed()) {
            if (!WriteVirtualFile(entry.path, bytes, entry.size)) Log::Error("Asset pack: cannot place " + entry.path);
        } else {
            add(std::move(entry.path), std::vector<uint8_t>(bytes, bytes + entry.size));
        }
    }
    return int(pack.entries.size());
}

EM_JS(void, grooble_page_want_pack, (const char* group), {
    if (Module.onWantPack) Module.onWantPack(UTF8ToString(group));
});

// What the wait overlay names as the reason, for a pack whose bytes are not the build's (the
// page says the same when a pack fails the hash in its name).
constexpr const char* kDamagedDownload = "the download is damaged";

// The page's banner (web/loader.js), for what the player must know before the game shows.
EM_JS(void, grooble_page_notice, (const char* text), { if (Module.onNotice) Module.onNotice(UTF8ToString(text)); });
constexpr const char* kStoreResetNotice =
    "Your saved progress could not be read, so the game started fresh. The old copy is kept in this browser.";

EM_JS(void, grooble_page_ready, (), { if (Module.onGameStarted) Module.onGameStarted(); });

}  // namespace

extern "C" {

// The loading pack (web/tools/pack.py), before the game starts. Returns the file count, or -1.
EMSCRIPTEN_KEEPALIVE int grooble_web_load_pack(const uint8_t* data, int size) {
    return ReadPack(data, size, [](std::string path, std::vector<uint8_t> bytes) {
        PendingAssets().emplace_back(std::move(path), std::move(bytes));
    });
}

// A pack still to come, before the game starts: its content group, its catalogue files (one a
// line) and its size in bytes. Its files read as absent until grooble_web_add_pack.
EMSCRIPTEN_KEEPALIVE void grooble_web_expect_pack(const char* group, const char* files, double bytes) {
    ExpectedPack pack{group, {}, uint64_t(bytes)};
    for (std::string rest = files; !rest.empty();) {
        const size_t nl = rest.find('\n');
        if (nl != 0) pack.files.push_back(rest.substr(0, nl));
        rest = nl == std::string::npos ? "" : rest.substr(nl + 1);
    }
    ExpectedPacks().push_back(std::move(pack));
}

// Bytes of the group's pack received so far (the wait overlay's progress).
EMSCRIPTEN_KEEPALIVE void grooble_web_pack_progress(const char* group, double bytes) {
    if (Game().started) AssetCatalogue::Of(Game().host->engine()).SetGroupProgress(group, uint64_t(bytes));
}

// The group's pack, downloaded: its files join the catalogue and the group is ready.
// Returns the file count, or -1 (the group then reads as failed).
EMSCRIPTEN_KEEPALIVE int grooble_web_add_pack(const char* group, const uint8_t* data, int size) {
    WebGame& g = Game();
    if (!g.started) return -1;
    AssetCatalogue& catalogue = AssetCatalogue::Of(g.host->engine());
    // Every file is checked against the file index as it arrives: a changed byte anywhere (a
    // level's JSON, an atlas, the theme) fails the whole pack the way a damaged download does,
    // with the wait overlay's message and Retry, instead of a level that silently does not open.
    bool intact = true;
    const int count = ReadPack(data, size, [&](std::string path, std::vector<uint8_t> bytes) {
        if (!catalogue.CheckContent(path, bytes).empty()) intact = false;
        catalogue.AddContentFile(std::move(path), std::move(bytes));
    });
    if (count < 0 || !intact) {
        catalogue.FailGroup(group, kDamagedDownload);
        return -1;
    }
    catalogue.ArriveGroup(group);
    return count;
}

// The group's download failed (`reason` for the player); the game offers a retry, which calls
// Module.onWantPack(group), as does a player waiting for a group not fetched yet.
EMSCRIPTEN_KEEPALIVE void grooble_web_pack_failed(const char* group, const char* reason) {
    if (Game().started) AssetCatalogue::Of(Game().host->engine()).FailGroup(group, reason ? reason : "unknown error");
}

// 1 once the menu's scene runs: the page streams the late packs from then on, so they do not
// compete with what the menu needs.
EMSCRIPTEN_KEEPALIVE int grooble_web_menu_shown() {
    WebGame& g = Game();
    const Scene* scene = g.started ? g.host->engine().activeScene() : nullptr;
    return scene && scene->name() == kGamePlayScene ? 1 : 0;
}

// Sets the game up with an internal frame of width x height pixels; `overrides` holds setting
// assignments ("key=value"), one a line, from the page's address (?set=key=value). The page
// then calls grooble_web_boot_step until it answers 0 (running). Returns 0.
EMSCRIPTEN_KEEPALIVE int grooble_web_start(int width, int height, int presentMode, const char* overrides) {
    WebGame& g = Game();
    if (g.host) return 0;
    GameHostOptions o;
    o.assetsDir = "/assets";
    o.defaultSettingsFile = "/settings/settings.json";
    // What differs on the web: the probe asks the page's own origin, which answers wherever the
    // page was served from (a cross-origin isolated page cannot read most other hosts).
    o.settingsFiles.push_back("/settings/web.json");
    o.screenWidth = width;
    o.screenHeight = height;
    o.renderWidth = width;
    o.renderHeight = height;
    o.wallClockStart = emscripten_date_now() / 1000.0;
    o.backgroundDecode = true;  // a worker in the threaded build; one atlas a frame without threads
    for (std::string rest = overrides ? overrides : ""; !rest.empty();) {
        const size_t nl = rest.find('\n');
        std::string line = rest.substr(0, nl);
        rest = nl == std::string::npos ? "" : rest.substr(nl + 1);
        if (!line.empty()) o.settingOverrides.push_back(line);
    }
    g.host = std::make_unique<GameHost>(o);
    Engine& e = g.host->engine();
    auto prefsBackend = std::make_unique<web::LocalStoragePrefsBackend>();
    const web::LocalStoragePrefsBackend& prefsStore = *prefsBackend;
    PlayerPrefs::Install(e, std::move(prefsBackend));
    if (!prefsStore.keptAside().empty()) grooble_page_notice(kStoreResetNotice);
    AssetCatalogue& catalogue = AssetCatalogue::Of(e);
    for (auto& [path, bytes] : PendingAssets()) catalogue.AddContentFile(path, std::move(bytes));
    PendingAssets().clear();
    for (const ExpectedPack& pack : ExpectedPacks()) catalogue.ExpectGroup(pack.group, pack.files, pack.bytes);
    ExpectedPacks().clear();
    catalogue.SetFetchHandler([](const std::string& group) { grooble_page_want_pack(group.c_str()); });
    g.host->SetHttp(std::make_unique<web::FetchHttpClient>());
    Services::Of(e).SetVibration(std::make_unique<web::WebVibration>());
    Services::Of(e).SetUrlOpener(std::make_unique<web::WebUrlOpener>());
    Services::Of(e).SetShareSheet(std::make_unique<web::WebShareSheet>());
    // The second analytics client and the reminders on the page (console, local storage,
    // the Notification API).
    const auto wallClock = [&e] { return e.time().WallClockNow(); };
    Services::Of(e).SetSecondAnalytics(std::make_unique<web::WebSecondAnalytics>(wallClock));
    Services::Of(e).SetNotifications(std::make_unique<web::WebNotifications>());
    Services::Of(e).SetMixExport(std::make_unique<web::WebMixExport>());
    Services::Of(e).SetVideoExport(std::make_unique<web::WebVideoExport>(e));

    // The page's own parts (WebGL, input, the audio device, the hook) are a step of their own.
    g.bootSteps = {[presentMode] {
        WebGame& game = Game();
        game.presenter = std::make_unique<web::WebPresenter>(static_cast<web::PresentMode>(presentMode));
        game.host->renderer().SetPresenter(game.presenter.get());
        game.input = std::make_unique<web::WebInput>(game.host->engine(), "#canvas");
        game.audio = web::WebAudioDevice::Create();
        game.input->onVisibility = [](bool visible) { Game().audio->SetPaused(!visible); };
        game.hook = std::make_unique<WebHook>(*game.host);
        game.hook->SetPresenter(game.presenter.get());
        game.input->onBack = [] { Game().hook->Back(); };
        return true;
    }};
    for (auto& step : g.host->BootSteps(true)) g.bootSteps.push_back(std::move(step));
    g.bootStep = 0;
    return 0;
}

// One step of the start, each in a task of its own so the page's main thread is never held
// long: 1 while steps are left, 2 while the boot atlases decode on the worker (ask again a
// little later), 3 after the first frame is drawn (ask again after the page's next frame),
// 0 once the game runs, -1 when it cannot start (logged).
EMSCRIPTEN_KEEPALIVE int grooble_web_boot_step() {
    WebGame& g = Game();
    if (g.started) return 0;
    if (!g.host) return -1;
    if (g.host->BootWaiting()) return 2;  // boot atlases still decoding on the worker
    if (g.bootStep < g.bootSteps.size()) {
        if (!g.bootSteps[g.bootStep++]()) {
            g.bootStep = g.bootSteps.size() + 1;  // failed: stays failed
            return -1;
        }
        return 1;
    }
    if (g.bootStep > g.bootSteps.size()) return -1;
    // The textures the loading screen draws (the boot atlases, the glyphs so far) go to the GPU
    // one a task, not all in its first frame.
    if (g.presenter->UploadOne(g.host->renderer().textures())) return 1;
    // One frame drawn while the page's own screen still covers the canvas, then a frame of the
    // page's for the compositor to take it: the first draw's GPU work (waited for in that commit)
    // and the first calls into the drawing code are then not all in the loading screen's first frame.
    if (UiRenderer& renderer = g.host->renderer(); !std::exchange(g.firstDrawn, true) && renderer.autoRender) {
        renderer.RenderFrame();
        renderer.ForceNextPresent();
        return 3;
    }
    g.bootSteps.clear();
    // The loading bar takes its full duration from the game's start. With this setting on, the
    // page's download and compile count towards it instead (seconds since navigation).
    if (Settings::Of(g.host->engine()).GetBool("loadingBarCountsPageLoad", false))
        g.host->SetLoadingHeadStart(emscripten_get_now() / 1000.0);
    g.host->audio().SetDevice(g.audio.get());
    g.lastGameTime = g.host->engine().time().unscaledTime;
    g.started = true;
    emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
    grooble_page_ready();
    return 0;
}

// The page's canvas changed size or orientation: the frame (and the engine's screen, which the
// canvas scalers fit the 1920 x 1080 reference to) becomes width x height pixels from the next
// frame on. The page picks the size (web/loader.js: device pixels, capped, on the GPU path).
EMSCRIPTEN_KEEPALIVE void grooble_web_resize(int width, int height) {
    WebGame& g = Game();
    if (!g.host || width <= 0 || height <= 0) return;
    constexpr int kMaxSide = 8192;  // pixels; beyond what any canvas or texture allows
    width = std::min(width, kMaxSide);
    height = std::min(height, kMaxSide);
    Screen& screen = g.host->engine().screen();
    screen.width = width;
    screen.height = height;
    RenderSettings& render = g.host->renderer().settings();
    render.width = width;
    render.height = height;
}

// 0 while the player cannot see the canvas (a hidden tab, the opaque turn-your-phone hint):
// nothing is drawn then; the game, its audio clock and the mixer go on as before.
EMSCRIPTEN_KEEPALIVE void grooble_web_set_shown(int shown) {
    WebGame& g = Game();
    if (g.host) g.host->renderer().autoRender = shown != 0;
}

// The test hook: one command as JSON, the answer as JSON (malloc'd; the page frees it).
EMSCRIPTEN_KEEPALIVE char* grooble_web_command(const char* json) {
    WebGame& g = Game();
    std::string answer = g.started ? g.hook->Run(json) : std::string(R"({"ok":false,"error":"the game has not started"})");
    char* out = static_cast<char*>(std::malloc(answer.size() + 1));
    std::memcpy(out, answer.c_str(), answer.size() + 1);
    return out;
}

// Diagnostics for the page and the benchmarks: presenter, audio queue and underruns.
EMSCRIPTEN_KEEPALIVE char* grooble_web_stats() {
    WebGame& g = Game();
    nlohmann::json j;
    if (g.started) {
        const web::PresentMode mode = g.presenter->mode();
        j["present"] = mode == web::PresentMode::Gpu ? "gpu" : mode == web::PresentMode::WebGL ? "webgl" : "2d";
        j["webgl"] = g.presenter->webglVersion();
        j["gpuFrames"] = g.host->renderer().gpuFrames();
        j["rasterFrames"] = g.host->renderer().rasterFrames();
        j["textureUploads"] = g.presenter->textureUploads();
        j["frameMs"] = g.frameMs;
        j["renderWidth"] = g.host->renderer().settings().width;
        j["renderHeight"] = g.host->renderer().settings().height;
        j["presented"] = g.presenter->presented();
        j["presentMs"] = g.presenter->presentMilliseconds();
        j["audioState"] = int(g.audio->state());
        j["audioQueuedFrames"] = g.audio->queuedFrames();
        j["audioUnderrunFrames"] = g.audio->underrunFrames();
        j["audioThread"] = g.audio->threaded();
        j["audioAheadFrames"] = g.audio->aheadFrames();
        j["audioLookAheadFrames"] = g.host->audio().clock().lookAheadFrames();
        j["audioLatencyFrames"] = audio::Mixer::kLatencyFrames;  // the master limiter's fixed delay
        j["audioLateStarts"] = g.host->audio().mixer().lateStarts();
        j["audioLastLateFrames"] = g.host->audio().mixer().lastLateFrames();
        j["gameTime"] = g.host->engine().time().unscaledTime;
        j["frames"] = g.host->engine().time().frameCount;
    }
    const std::string s = j.dump();
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

}  // extern "C"

int main() {
    // The page drives everything through the exported functions; the runtime stays alive.
    return 0;
}

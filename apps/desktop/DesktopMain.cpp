// The desktop game: an SDL2 window (resizable, F11 full screen, high-DPI aware) showing the
// game's frames (the draw list drawn by SDL's renderer at the window's pixels, or rasterized
// frames where the renderer cannot blend premultiplied alpha), mouse and touch as the engine's pointer, the SDL audio device driving the game
// clock, the preference store in the user's data folder and libcurl HTTP. Escape closes the
// open popup or goes back; Ctrl+V opens a mix code or link from the clipboard; the
// other keys go to the game (docs/keyboard.md).
//   grooble_desktop [--settings FILE] [--set key=value]... [--prefs FILE] [--mix=CODE]
//                   [--screenshot PNG --quit-after SECONDS] [--compare-render]   (the smoke test)
// Main thread only (SDL's audio thread renders the mixer).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "apps/common/GameHost.h"
#include "apps/common/BackKey.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/platform/curl/CurlHttpClient.h"
#include "engine/platform/ffmpeg/FolderVideoExport.h"
#include "engine/platform/sdl/DesktopUrlOpener.h"
#include "engine/platform/sdl/SdlClipboardShare.h"
#include "game/session/MixShare.h"
#include "engine/platform/sdl/DesktopMusicFolder.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlInput.h"
#include "engine/platform/sdl/SdlPresenter.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/render/GpuBatch.h"
#include "engine/services/Services.h"
#include "engine/ui/UiRenderer.h"

using namespace grooble;

namespace {

constexpr double kIdleFrameSeconds = 1.0 / 60;  // the pace of a pass that drew nothing

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Args {
    GameHostOptions host;
    std::string screenshot;
    double quitAfter = -1;
    bool compareRender = false;
    std::string mix;  // --mix=<code or link>: opened once the game runs
};

bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (k == "--settings" && value(v)) a.host.settingsFiles.push_back(v);
        else if (k == "--set" && value(v)) a.host.settingOverrides.push_back(v);
        else if (k == "--prefs" && value(v)) a.host.prefsFile = v;
        else if (k == "--screenshot" && value(v)) a.screenshot = v;
        else if (k == "--quit-after" && value(v)) a.quitAfter = std::atof(v.c_str());
        else if (k == "--compare-render") a.compareRender = true;
        else if (k.rfind("--mix=", 0) == 0) a.mix = k.substr(6);
        else {
            std::fprintf(stderr, "grooble_desktop: unknown or incomplete option %s\n", k.c_str());
            return false;
        }
    }
    return true;
}

// With the renderer drawing the draw list, the frame is the window's output pixels, its aspect
// clamped to 4:3 ... 21:9 (bars beyond), so it follows every resize and stays crisp on high-DPI
// screens. The canvas scalers fit the 1920 x 1080 reference to the engine's screen, which is it.
void FitFrameToOutput(SDL_Renderer* renderer, Screen& screen, RenderSettings& render) {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    const double aspect = std::clamp(double(ow) / double(oh), 4.0 / 3.0, 21.0 / 9.0);
    const int w = std::min(ow, int(std::lround(oh * aspect)));
    const int h = std::min(oh, int(std::lround(w / aspect)));
    screen.width = render.width = w;
    screen.height = render.height = h;
}

// The last frame drawn by the renderer against the rasterizer's frame of the same state (the
// smoke test): a channel off by more than 24 of 255 on more than 0.1 % of the pixels fails.
bool CompareRender(UiRenderer& renderer, sdl::SdlPresenter& presenter) {
    if (!presenter.drawsLists()) {
        std::printf("desktop: the renderer shows rasterized frames; nothing to compare\n");
        return true;
    }
    presenter.RequestReadback();
    renderer.ForceNextPresent();  // drawn even when the screen has not changed
    renderer.RenderFrame();
    const Frame& soft = renderer.RasterizeFrame(false);
    const std::vector<uint8_t>& gpu = presenter.readback();
    if (gpu.size() != size_t(soft.width()) * size_t(soft.height()) * 4) {
        std::fprintf(stderr, "desktop: no frame read back from the renderer\n");
        return false;
    }
    constexpr int kTolerance = 24;
    constexpr double kMaxShare = 0.001;
    const FrameDiff d = CompareFrames(soft, gpu.data(), kTolerance);
    std::printf("desktop: renderer vs rasterizer at %dx%d: max diff %d, mean %.3f, %llu px (%.4f %%) over %d\n",
                soft.width(), soft.height(), d.maxDiff, d.meanDiff, static_cast<unsigned long long>(d.pixelsOver),
                100 * d.shareOver, kTolerance);
    return d.shareOver <= kMaxShare;
}

// Ctrl+V: a mix code or link on the clipboard opens as a shared link would.
void PasteMix(Engine& e) {
    const std::string text = sdl::SdlClipboardShare::Paste();
    if (!text.empty()) MixShare::Request(e, text);
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) return 2;
    args.host.backgroundDecode = true;              // atlases decode on a worker thread
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "grooble_desktop: SDL cannot start: %s\n", SDL_GetError());
        return 1;
    }
    if (args.host.prefsFile.empty()) {
        if (char* dir = SDL_GetPrefPath("Grooble", "GroobleMix")) {
            args.host.prefsFile = std::string(dir) + "prefs.json";
            SDL_free(dir);
        }
    }
    // Reminders are recorded like the headless runner's, beside the preference file.
    if (args.host.notificationsFile.empty() && !args.host.prefsFile.empty()) {
        const size_t slash = args.host.prefsFile.find_last_of('/');
        const std::string dir = slash == std::string::npos ? std::string() : args.host.prefsFile.substr(0, slash + 1);
        args.host.notificationsFile = dir + "notifications.jsonl";
    }
    SDL_Window* window = SDL_CreateWindow("Grooble Mix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "grooble_desktop: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    int exitCode = 0;
    {
        args.host.screenWidth = 1280;
        args.host.screenHeight = 720;
        GameHost host(args.host);
        Engine& e = host.engine();
        host.SetHttp(std::make_unique<CurlHttpClient>());
        Services::Of(e).SetUrlOpener(std::make_unique<sdl::DesktopUrlOpener>());
        Services::Of(e).SetShareSheet(std::make_unique<sdl::SdlClipboardShare>());
        if (!args.mix.empty()) MixShare::Request(e, args.mix);
        // Saved takes of the mix go to the user's music folder (made when missing).
        Services::Of(e).SetMixExport(std::make_unique<FolderMixExport>(sdl::UserMusicFolder()));
        Services::Of(e).SetVideoExport(std::make_unique<FolderVideoExport>(e, sdl::UserMusicFolder()));
        sdl::SdlPresenter presenter(renderer);
        host.renderer().SetPresenter(&presenter);
        // An idle screen costs nothing to show again: only frames that changed are drawn.
        host.renderer().presentOnlyChanges = true;
        if (!host.Boot()) {
            exitCode = 1;
        } else {
            sdl::SdlAudioDevice device(1024);
            host.audio().SetDevice(&device);  // falls back to the wall clock when it cannot open
            const bool audioRuns = &host.audio().device() == &device;
            double last = SteadySeconds(), lastGame = 0;
            const double start = last;
            bool running = true, fullscreen = false;
            sdl::SdlInput input;
            while (running) {
                SDL_Event ev;
                while (SDL_PollEvent(&ev)) {
                    sdl::OutputGeometry g;
                    g.view = presenter.viewport();
                    g.screenWidth = e.screen().width;
                    g.screenHeight = e.screen().height;
                    SDL_GetRendererOutputSize(renderer, &g.outputWidth, &g.outputHeight);
                    SDL_GetWindowSize(window, &g.windowWidth, &g.windowHeight);
                    const sdl::DesktopInput in = input.Translate(ev, g);
                    switch (in.kind) {
                        case sdl::DesktopInput::Kind::None: break;
                        case sdl::DesktopInput::Kind::Pointer: e.QueuePointer(in.pointer); break;
                        case sdl::DesktopInput::Kind::Key: e.QueueKey(in.key); break;
                        case sdl::DesktopInput::Kind::Focus: e.SetApplicationFocus(in.focused); break;
                        case sdl::DesktopInput::Kind::Quit: running = false; break;
                        case sdl::DesktopInput::Kind::Back: HandleBackKey(e); break;
                        case sdl::DesktopInput::Kind::Paste: PasteMix(e); break;
                        case sdl::DesktopInput::Kind::ToggleFullscreen:
                            fullscreen = !fullscreen;
                            SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                            break;
                        case sdl::DesktopInput::Kind::Redraw: host.renderer().ForceNextPresent(); break;
                    }
                }
                const double now = SteadySeconds();
                double delta = now - last;
                if (audioRuns) {
                    const double target =
                        host.audio().clock().GameTimeFor(device.position(), now, device.blockFrames());
                    delta = target - lastGame;
                    if (delta > 0) lastGame = target;
                }
                last = now;
                if (presenter.drawsLists()) FitFrameToOutput(renderer, e.screen(), host.renderer().settings());
                const uint64_t drawnBefore = host.renderer().gpuFrames() + host.renderer().rasterFrames();
                if (delta > 0) host.Frame(delta);
                else SDL_Delay(1);
                // Nothing drawn (an unchanged screen): no vsync wait paced this pass, so wait
                // for input or the rest of a 60 Hz frame instead of spinning.
                if (host.renderer().gpuFrames() + host.renderer().rasterFrames() == drawnBefore) {
                    const double left = kIdleFrameSeconds - (SteadySeconds() - now);
                    if (left > 0.001) SDL_WaitEventTimeout(nullptr, int(left * 1000));
                }
                if (args.quitAfter >= 0 && now - start >= args.quitAfter) {
                    if (args.compareRender && !CompareRender(host.renderer(), presenter)) exitCode = 1;
                    if (!args.screenshot.empty()) {
                        const std::string error = host.renderer().Screenshot(args.screenshot);
                        if (!error.empty()) exitCode = 1;
                    }
                    running = false;
                }
            }
            host.audio().SetDevice(nullptr);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return exitCode;
}

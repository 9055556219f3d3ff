// What every backend (headless runner, desktop, web) shares: makes the Engine and wires the
// preference store, the settings, the asset root, the audio engine, the renderer, the event
// system and the outside services, registers the game's scenes and opens "Loading".
// The backend then installs its own pieces (HTTP client, audio device, presenter) and drives
// Frame(). Owned by the backend's main(); main thread only.
//
//   GameHostOptions o; o.assetsDir = ...; o.prefsFile = ...;
//   GameHost host(o);
//   host.SetHttp(std::make_unique<MyHttp>());
//   if (!host.Boot()) return 1;
//   while (running) host.Frame(seconds);
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/services/Http.h"

namespace grooble {
class UiRenderer;
class AudioEngine;
}  // namespace grooble

struct GameHostOptions {
    std::string assetsDir;                      // the generated assets folder
    std::string prefsFile;                      // empty = the store lives in memory
    std::string analyticsFile;                  // JSON lines of analytics events; empty = log only
    std::string secondAnalyticsFile;            // JSON lines of the second client's records; empty = log only
    std::string partnerRevenueFile;             // the partner network's revenue texts, one a line; empty = log only
    std::string notificationsFile;              // JSON lines of scheduled and cancelled reminders; empty = log only
    std::string defaultSettingsFile;            // shipped defaults; empty = the build's own
    std::vector<std::string> settingsFiles;     // merged over the defaults, in order
    std::vector<std::string> settingOverrides;  // "key=value", applied last
    uint64_t seed = 1;
    int screenWidth = 1920, screenHeight = 1080;  // pixels
    int renderWidth = 1280, renderHeight = 720;   // internal resolution, pixels
    double wallClockStart = -1;                   // seconds since 1970; negative = the system clock
    // Atlas pictures decode on a worker thread (where the build has threads); off, they decode
    // at the start of a frame, one a frame, so scripted runs and tests stay frame-exact.
    bool backgroundDecode = false;
};

class GameHost {
public:
    explicit GameHost(GameHostOptions options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    grooble::Engine& engine() { return *engine_; }
    grooble::UiRenderer& renderer();
    grooble::AudioEngine& audio();
    const GameHostOptions& options() const { return options_; }

    // Installs the backend's HTTP client (polled every frame by the host).
    void SetHttp(std::unique_ptr<grooble::IHttpClient> http);
    // Loads settings and content, registers the scenes and opens "Loading". False (with the
    // error logged, naming the file) when the settings or the content cannot be read.
    bool Boot();
    // The same in steps, for a backend that must not hold its thread long (the web page runs
    // one per task): each returns false (logged) when the boot cannot go on. Boot() runs them
    // all. With `decodeInBackground` the boot atlases go to the image decoder's worker (where
    // the build has threads) and the next step waits until BootWaiting() is false.
    std::vector<std::function<bool()>> BootSteps(bool decodeInBackground = false);
    // Delivers finished boot atlases; true while some are still decoding.
    bool BootWaiting();
    // Seconds spent loading before the game ran (the web page's download); the loading bar
    // counts them. Call after Boot, before the first frame.
    void SetLoadingHeadStart(double seconds);
    // One frame of `seconds` (clamped by the engine to 1/3 s).
    void Frame(double seconds);

private:
    GameHostOptions options_;
    std::unique_ptr<grooble::Engine> engine_;
};

// The headless runner: runs the real game from the "Loading" scene with simulated time and
// plays a script of steps (wait, tap, tap_at, drag, focus, key, screenshot, state, record,
// record_mix, share_mix, open_mix, network)
// against it, writing screenshots, state dumps and the recorded mix into the output folder.
// A bad step stops the run with a message naming it, after what was written so far is kept
// (a recording in progress is closed). Format: docs/headless.md. The steps are the shared
// command table (apps/common/Commands.h) plus the runner's own rows, which own time and the
// output folder. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/common/Commands.h"
#include "apps/common/GameHost.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/headless/HeadlessClock.h"

namespace grooble {
class LocalHttpClient;
}

struct RunnerOptions {
    std::string scriptPath;
    std::string outDir = ".";
    std::string prefsFile;  // empty = memory
    std::vector<std::string> settingsFiles;
    std::vector<std::string> settingOverrides;  // "key=value"
    std::string assetsDir;                      // empty = the build's
    std::string probeUrl;                       // empty = the setting
    uint64_t seed = 1;
    bool offline = false;
    bool liveNetwork = false;               // probe the real network (libcurl)
    double wallClockStart = 1767225600;     // 2026-01-01 00:00 UTC, so runs repeat exactly
    int screenWidth = 0, screenHeight = 0;  // pixels, 0 = the host's; screenshots then take this size
};

class ScriptRunner : public CommandBackend {
public:
    // A script of a few thousand steps is far below this; a longer file is not one.
    static constexpr size_t kMaxScriptBytes = size_t(16) << 20;

    explicit ScriptRunner(RunnerOptions options);
    ~ScriptRunner();

    // Boots, runs the script file, returns the process exit code (0 = every step ran).
    int Run();
    // The same with the script given as JSON text.
    int RunText(const std::string& scriptText);
    const std::string& error() const { return error_; }

    // ---- pieces (tests)
    bool Boot();
    // Runs one step; false with error() set ("step N (kind): ...").
    bool RunStep(size_t index, const nlohmann::json& step);
    void Wait(double seconds);
    nlohmann::ordered_json StateDump();
    GameHost& host() override { return *host_; }
    grooble::LocalHttpClient* localHttp() { return localHttp_; }

private:
    // ---- CommandBackend: every pointer event and every focus change gets one frame.
    void Pointer(const grooble::PointerEvent& event) override;
    void Settle() override { Frames(1); }
    bool SettleUntil(const std::function<bool()>& done, int maxFrames) override {
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
        return done();
    }
    // ---- the runner's own steps (simulated time, files in the output folder, the recording)
    bool StepWait(CommandCall& call);
    bool StepNetwork(CommandCall& call);
    bool StepScreenshot(CommandCall& call);
    bool StepState(CommandCall& call);
    bool StepRecord(CommandCall& call);
    // The output file a step names, or false with the call's error set.
    bool OutFile(CommandCall& call, const nlohmann::json& name, std::string& path);

    void Frames(int64_t count);
    void Finish();
    std::string OutPath(const std::string& name) const;

    RunnerOptions options_;
    CommandInterpreter steps_;
    std::unique_ptr<grooble::LogCapture> log_;  // made before the engine, so it sees boot lines
    size_t logRead_ = 0;
    std::unique_ptr<GameHost> host_;
    grooble::LocalHttpClient* localHttp_ = nullptr;
    grooble::HeadlessClock clock_;
    bool recording_ = false;
    std::string error_;
};

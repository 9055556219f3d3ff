#include "apps/headless/ScriptRunner.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/desktop/BackKey.h"
#include "apps/headless/StateDump.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonRead.h"
#include "engine/platform/curl/CurlHttpClient.h"
#include "engine/services/LocalHttpClient.h"
#include "engine/services/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiScene.h"
#include "game/services/AutoNetworkChecker.h"
#include "game/share/MixShare.h"
#include "game/stage/StageRecorder.h"
#include "engine/services/Services.h"

using namespace grooble;
using ojson = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {
constexpr int kDragMoves = 12;          // pointer moves between press and release, one per frame
constexpr const char* kRecordingTemp = ".recording.wav";
constexpr const char* kUnfinishedRecording = "recording.wav";
// One wait step at most; a longer session is several steps (and a visible choice).
constexpr double kMaxWaitSeconds = 3600;

// Empty when `name` stays inside the output folder; else why not.
std::string OutNameProblem(const std::string& name) {
    const fs::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return "\"" + name + "\" is an absolute path; names are relative to the output folder";
    for (const fs::path& part : p)
        if (part == "..") return "\"" + name + "\" leaves the output folder (\"..\")";
    return {};
}
// {"share_mix": true}: the share button's action (the code goes into the state dump's
// game.mix.shared); {"open_mix": "<code, #mix=code or link>"}: opens it as a link would (a
// refusal is the game's own popup, not a failed step). Empty, or why the step is wrong.
std::string MixStep(Engine& engine, const std::string& kind, const nlohmann::json& v) {
    auto* share = engine.FindObjectOfType<MixShare>();
    if (!share) return "the game scene is not running yet";
    if (kind == "share_mix") {
        if (v != true) return "expected true";
        share->Share();
        return {};
    }
    if (!v.is_string()) return "expected the code (text)";
    share->Open(v.get<std::string>());
    return {};
}
}  // namespace

ScriptRunner::ScriptRunner(RunnerOptions options) : options_(std::move(options)) {}

ScriptRunner::~ScriptRunner() = default;

std::string ScriptRunner::OutPath(const std::string& name) const { return (fs::path(options_.outDir) / name).string(); }

bool ScriptRunner::Boot() {
    std::error_code ec;
    fs::create_directories(options_.outDir, ec);
    if (ec) {
        error_ = "cannot create the output folder " + options_.outDir + ": " + ec.message();
        return false;
    }
    log_ = std::make_unique<LogCapture>();
    GameHostOptions o;
    o.assetsDir = options_.assetsDir;
    o.prefsFile = options_.prefsFile;
    o.analyticsFile = OutPath("analytics.jsonl");
    o.secondAnalyticsFile = OutPath("analytics2.jsonl");
    o.partnerRevenueFile = OutPath("partner_revenue.jsonl");
    o.notificationsFile = OutPath("notifications.jsonl");
    o.settingsFiles = options_.settingsFiles;
    o.settingOverrides = options_.settingOverrides;
    if (!options_.probeUrl.empty())
        o.settingOverrides.push_back(std::string(AutoNetworkChecker::kProbeUrlSetting) + "=" + options_.probeUrl);
    o.seed = options_.seed;
    o.wallClockStart = options_.wallClockStart;
    if (options_.screenWidth > 0 && options_.screenHeight > 0) {
        o.screenWidth = o.renderWidth = options_.screenWidth;
        o.screenHeight = o.renderHeight = options_.screenHeight;
    }
    host_ = std::make_unique<GameHost>(o);
    // Frames are rendered only for screenshots; the mix follows game time.
    host_->renderer().autoRender = false;
    if (options_.liveNetwork) {
        host_->SetHttp(std::make_unique<CurlHttpClient>(
            Settings::Of(host_->engine()).GetNumber("probeTimeoutSeconds", 10)));
    } else {
        auto local = std::make_unique<LocalHttpClient>(!options_.offline);
        localHttp_ = local.get();
        host_->SetHttp(std::move(local));
    }
    // Saved takes of the mix go into the run's folder.
    Services::Of(host_->engine()).SetMixExport(std::make_unique<FolderMixExport>(options_.outDir));
    if (!host_->Boot()) {
        const auto errors = log_->Errors();
        error_ = "boot failed" + (errors.empty() ? std::string() : ": " + errors.back());
        return false;
    }
    return true;
}

void ScriptRunner::Frames(int64_t count) {
    for (int64_t i = 0; i < count; ++i) host_->Frame(HeadlessClock::FrameSeconds());
    clock_.Advance(count);
}

void ScriptRunner::Wait(double seconds) { Frames(HeadlessClock::FramesFor(seconds)); }

Vec2 ScriptRunner::CanvasToScreen(Vec2 units) const {
    Engine& e = host_->engine();
    CanvasScaler scaler;  // the reference canvas every scene uses (1920 x 1080, match 0.5)
    scaler.matchWidthOrHeight = 0.5f;
    const float scale = scaler.ScaleFor(e.screen().width, e.screen().height);
    return {units.x * scale, units.y * scale};
}

bool ScriptRunner::ScreenPointOf(GameObject& g, Vec2& out) {
    Engine& e = host_->engine();
    RefreshLayout(e);
    Canvas* canvas = g.GetComponentInParent<Canvas>();
    if (g.transform().isRect && canvas && canvas->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) {
        Rect r = g.transform().rect();
        out = g.transform().WorldMatrix().Apply({r.x + r.width / 2, r.y + r.height / 2});
        return true;
    }
    // World objects and world canvases go through the camera.
    host_->renderer().BuildDrawList();
    const ViewMapping& view = host_->renderer().scene().view();
    if (!view.hasCamera) return false;
    Vec2 world;
    if (g.transform().isRect) {
        Rect r = g.transform().rect();
        world = g.transform().WorldMatrix().Apply({r.x + r.width / 2, r.y + r.height / 2});
    } else {
        Vec3 p = g.transform().position();
        world = {p.x, p.y};
    }
    out = view.worldToScreen.Apply(world);
    return true;
}

GameObject* ScriptRunner::FindPath(const std::string& path) { return host_->engine().FindByPath(path); }

void ScriptRunner::Tap(Vec2 p) {
    Engine& e = host_->engine();
    e.QueuePointer({PointerPhase::Down, p, 0});
    Frames(1);
    e.QueuePointer({PointerPhase::Up, p, 0});
    Frames(1);
}

void ScriptRunner::Drag(Vec2 from, Vec2 to) {
    Engine& e = host_->engine();
    e.QueuePointer({PointerPhase::Down, from, 0});
    Frames(1);
    for (int i = 1; i <= kDragMoves; ++i) {
        const float t = float(i) / kDragMoves;
        e.QueuePointer({PointerPhase::Move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, 0});
        Frames(1);
    }
    e.QueuePointer({PointerPhase::Up, to, 0});
    Frames(1);
}

bool ScriptRunner::Fail(size_t index, const std::string& kind, const std::string& message) {
    error_ = "step " + std::to_string(index + 1) + " (" + kind + "): " + message;
    return false;
}

bool ScriptRunner::RunStep(size_t index, const nlohmann::json& step) {
    if (!step.is_object() || step.empty()) return Fail(index, "?", "a step is an object with one key, e.g. {\"wait\": 1}");
    // The step's kind is its one known key ("record" may carry "file" beside it).
    static const char* kKinds[] = {"wait", "tap", "tap_at", "drag", "focus", "network", "screenshot", "state", "record", "share_mix", "open_mix", "record_mix", "key"};
    std::string kind;
    for (const char* k : kKinds)
        if (step.contains(k)) {
            if (!kind.empty()) return Fail(index, kind, std::string("unexpected key \"") + k + "\"");
            kind = k;
        }
    if (kind.empty()) return Fail(index, step.begin().key(), "unknown step");
    const nlohmann::json& v = step[kind];
    for (auto it = step.begin(); it != step.end(); ++it)
        if (it.key() != kind && !(kind == "record" && it.key() == "file"))
            return Fail(index, kind, "unexpected key \"" + it.key() + "\"");

    auto pointOf = [&](const nlohmann::json& target, Vec2& out) -> bool {
        // A place on the canvas ([x, y], reference units) lets a drag end anywhere.
        if (target.is_array() && target.size() == 2 && target[0].is_number() && target[1].is_number() &&
            std::fabs(target[0].get<double>()) <= 1e6 && std::fabs(target[1].get<double>()) <= 1e6) {
            out = CanvasToScreen({target[0].get<float>(), target[1].get<float>()});
            return true;
        }
        if (!target.is_string()) return Fail(index, kind, "expected a hierarchy path (text) or [x, y] in canvas units");
        const std::string path = target.get<std::string>();
        GameObject* g = FindPath(path);
        if (!g) return Fail(index, kind, "no active object at path \"" + path + "\"");
        if (!ScreenPointOf(*g, out)) return Fail(index, kind, "object \"" + path + "\" has no place on screen");
        return true;
    };

    if (kind == "key")
        return KeyStep(index, v);
    if (kind == "wait") {
        if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxWaitSeconds))
            return Fail(index, kind, "expected seconds (a number from 0 to " + std::to_string(int(kMaxWaitSeconds)) + ")");
        Wait(v.get<double>());
        return true;
    }
    if (kind == "tap") {
        Vec2 p;
        if (!pointOf(v, p)) return false;
        Tap(p);
        return true;
    }
    if (kind == "tap_at") {
        // Far off the canvas is still a place; beyond float it is not a number a tap can have.
        auto onPlane = [](const nlohmann::json& n) { return n.is_number() && std::fabs(n.get<double>()) <= 1e6; };
        if (!v.is_array() || v.size() != 2 || !onPlane(v[0]) || !onPlane(v[1]))
            return Fail(index, kind, "expected [x, y] in reference canvas units");
        Tap(CanvasToScreen({v[0].get<float>(), v[1].get<float>()}));
        return true;
    }
    if (kind == "drag") {
        if (!v.is_object() || !v.contains("from") || !v.contains("to"))
            return Fail(index, kind, "expected {\"from\": path or [x, y], \"to\": path or [x, y]}");
        Vec2 a, b;
        if (!pointOf(v["from"], a) || !pointOf(v["to"], b)) return false;
        Drag(a, b);
        return true;
    }
    if (kind == "focus") {
        if (!v.is_boolean()) return Fail(index, kind, "expected true or false");
        host_->engine().SetApplicationFocus(v.get<bool>());
        Frames(1);
        return true;
    }
    if (kind == "network") {
        if (!v.is_boolean()) return Fail(index, kind, "expected true or false");
        if (!localHttp_) return Fail(index, kind, "the live network cannot be switched");
        localHttp_->SetConnected(v.get<bool>());
        return true;
    }
    if (kind == "screenshot" || kind == "state") {
        if (!v.is_string() || v.get<std::string>().empty()) return Fail(index, kind, "expected a file name");
        if (std::string bad = OutNameProblem(v.get<std::string>()); !bad.empty()) return Fail(index, kind, bad);
        const std::string path = OutPath(v.get<std::string>());
        if (kind == "screenshot") {
            std::string err = host_->renderer().Screenshot(path);
            if (!err.empty()) return Fail(index, kind, err);
            return true;
        }
        std::ofstream out(path);
        out << StateDump().dump(1) << "\n";
        if (!out) return Fail(index, kind, "cannot write " + path);
        return true;
    }
    if (kind == "record_mix") return RecordMixStep(index, v);
    if (kind == "record") {
        auto& device = host_->audio().offline();
        if (v == "start") {
            if (recording_) return Fail(index, kind, "already recording");
            std::string err;
            if (!device.StartRecording(OutPath(kRecordingTemp), err)) return Fail(index, kind, err);
            recording_ = true;
            return true;
        }
        if (v == "stop") {
            if (!step.contains("file") || !step["file"].is_string() || step["file"].get<std::string>().empty())
                return Fail(index, kind, "\"stop\" needs \"file\": the WAV file name");
            if (std::string bad = OutNameProblem(step["file"].get<std::string>()); !bad.empty())
                return Fail(index, kind, bad);
            if (!recording_) return Fail(index, kind, "not recording");
            recording_ = false;
            if (!device.StopRecording()) return Fail(index, kind, "writing the recording failed");
            std::error_code ec;
            fs::rename(OutPath(kRecordingTemp), OutPath(step["file"].get<std::string>()), ec);
            if (ec) return Fail(index, kind, "cannot move the recording: " + ec.message());
            return true;
        }
        return Fail(index, kind, "expected \"start\" or \"stop\"");
    }
    if (kind == "share_mix" || kind == "open_mix") {
        if (std::string err = MixStep(host_->engine(), kind, v); !err.empty()) return Fail(index, kind, err);
        Frames(1);
        return true;
    }
    return Fail(index, kind, "unknown step");
}

// The stage's record button, driven as a player would: "start" arms it (the take begins on the
// next loop-clock tick), "stop" ends the take and waits for its popup, "listen" plays it back
// (again: stops), "save" writes it into the output folder, "discard" throws it away.
bool ScriptRunner::RecordMixStep(size_t index, const nlohmann::json& v) {
    const std::string kind = "record_mix";
    if (!v.is_string()) return Fail(index, kind, "expected \"start\", \"stop\", \"listen\", \"save\" or \"discard\"");
    const std::string what = v.get<std::string>();
    StageRecorder* r = host_->engine().FindObjectOfType<StageRecorder>();
    if (!r) return Fail(index, kind, "no stage with a record button is open");
    using Phase = StageRecorder::Phase;
    if (what == "start") {
        if (r->phase() != Phase::Idle) return Fail(index, kind, "the record button is not idle");
        r->OnClickRecord();
    } else if (what == "stop") {
        if (r->phase() == Phase::Armed) return Fail(index, kind, "the take has not begun: no loop-clock tick yet");
        if (r->phase() != Phase::Recording) return Fail(index, kind, "not recording");
        r->OnClickRecord();
        // The audio runs a look-ahead behind the game: the popup opens once it has caught up.
        for (int i = 0; i < 60 && r->phase() != Phase::Review; ++i) Frames(1);
        if (r->phase() != Phase::Review) return Fail(index, kind, "the take did not finish");
    } else if (what == "listen" || what == "save" || what == "discard") {
        if (r->phase() != Phase::Review) return Fail(index, kind, "there is no take to " + what);
        if (what == "listen") r->OnClickListen();
        if (what == "discard") r->OnClickDiscard();
        if (what == "save") {
            r->OnClickSave();
            if (!r->lastError().empty()) return Fail(index, kind, r->lastError());
        }
    } else {
        return Fail(index, kind, "expected \"start\", \"stop\", \"listen\", \"save\" or \"discard\"");
    }
    Frames(1);
    return true;
}

// {"key": NAME}: one key press, named as KeyboardEvent.key names it, then one frame. Escape
// goes to the back key as on the desktop and the web; the others to the engine's keyboard.
bool ScriptRunner::KeyStep(size_t index, const nlohmann::json& v) {
    static const char* kNamed[] = {"ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Enter", " ", "Escape",
                                   "Delete", "Backspace", "Tab", "Home", "End"};
    const std::string name = v.is_string() ? v.get<std::string>() : std::string();
    bool known = name.size() == 1 && name[0] > ' ' && name[0] < 0x7f;
    for (const char* k : kNamed) known = known || name == k;
    if (!known)
        return Fail(index, "key", (v.is_string() ? "unknown key \"" + name + "\"; expected" : std::string("expected")) +
                                      " a KeyboardEvent.key name (ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Enter, "
                                      "\" \", Escape, Delete, Backspace, Tab, Home, End) or one character");
    Engine& e = host_->engine();
    if (name == "Escape") HandleBackKey(e);
    else e.QueueKey({name, false});
    Frames(1);
    return true;
}

ojson ScriptRunner::StateDump() {
    Engine& e = host_->engine();
    ojson s;
    s["time"] = {{"game", e.time().time}, {"frames", e.time().frameCount}, {"audioFrames", clock_.audioFrames()},
                 {"fixedSteps", e.time().fixedStepIndex}};
    s["game"] = DumpGameSummary(e);
    s["objects"] = DumpObjects(e);
    s["prefs"] = DumpPrefs(e);
    ojson lines = ojson::array();
    const auto& all = log_->Lines();
    for (size_t i = logRead_; i < all.size(); ++i)
        lines.push_back((all[i].level == LogLevel::Error ? "E " : "I ") + all[i].text);
    logRead_ = all.size();
    s["log"] = lines;
    s["voices"] = DumpVoices(e);
    s["mixerFrame"] = host_->audio().mixer().frame();
    return s;
}

void ScriptRunner::Finish() {
    if (recording_ && host_) {
        // Keep what was recorded under a fixed name rather than lose it.
        host_->audio().offline().StopRecording();
        std::error_code ec;
        fs::rename(OutPath(kRecordingTemp), OutPath(kUnfinishedRecording), ec);
        recording_ = false;
    }
}

int ScriptRunner::RunText(const std::string& text) {
    JsonText parsed = ParseJsonText(text);
    if (!parsed) {
        error_ = "script " + options_.scriptPath + ": not valid JSON: " + parsed.error;
        return 2;
    }
    nlohmann::json script = std::move(parsed.value);
    // Either a bare list of steps or {"steps": [...]}.
    if (script.is_object() && script.contains("steps")) script = script["steps"];
    if (!script.is_array()) {
        error_ = "script " + options_.scriptPath + ": expected a list of steps";
        return 2;
    }
    if (!host_ && !Boot()) return 1;
    for (size_t i = 0; i < script.size(); ++i)
        if (!RunStep(i, script[i])) {
            Finish();
            return 1;
        }
    Finish();
    return 0;
}

int ScriptRunner::Run() {
    std::ifstream in(options_.scriptPath);
    if (!in) {
        error_ = "script " + options_.scriptPath + ": cannot be read";
        return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return RunText(ss.str());
}

/*
 * Plays a JSON script of steps against a game without a window and leaves its results in one
 * output folder. Run reads the script and hands the text to RunText, which parses it, boots the
 * host if there is none yet, runs the steps in order and stops at the first that fails. Handlers
 * act on the host made by Boot, so Boot must succeed before a step runs. Time passes only through
 * Frames, which moves the host and the runner's clock by the same count. Failures leave their text
 * in error_, and the exit code is 2 for a bad script, 1 for a failed boot or step and 0 otherwise.
 */
#include "apps/headless/ScriptRunner.h"

#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <sstream>

#include "apps/common/StateDump.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileIO.h"
#include "engine/core/JsonRead.h"
#include "engine/platform/curl/CurlHttpClient.h"
#include "engine/platform/ffmpeg/FolderVideoExport.h"
#include "engine/services/LocalHttpClient.h"
#include "engine/services/MixExport.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/ui/UiRenderer.h"
#include "game/services/AutoNetworkChecker.h"

using namespace grooble;
using ojson = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {
// "start" carries no file name, so a take is written under this name and renamed once "stop"
// supplies one.
constexpr const char* kRecordingTemp = ".recording.wav";
constexpr const char* kUnfinishedRecording = "recording.wav";
// One wait step at most; a longer session is several steps (and a visible choice).
constexpr double kMaxWaitSeconds = 3600;

// Empty when `name` stays inside the output folder; else why not.
std::string OutNameProblem(const std::string& name) {
    const fs::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return "\"" + name + "\" is an absolute path; names are relative to the output folder";
    // Compared part by part, so "a..b.png" passes while "x/../y.png" is refused, although it would
    // resolve inside the folder.
    for (const fs::path& part : p)
        if (part == "..") return "\"" + name + "\" leaves the output folder (\"..\")";
    return {};
}

// Reads a script that failed to parse up to the same error, counting the steps of its list
// (the bare list, or the "steps" member), to say in which step the error stands. Keeps no
// values, so any nesting is fine.
class StepCounter {
public:
    using Json = nlohmann::json;
    // Every value event returns true to keep the parser going. Containers call Value before Open,
    // so a step that is an object is counted at the list's depth, before its own depth is entered.
    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(Json::number_integer_t) { return Value(); }
    bool number_unsigned(Json::number_unsigned_t) { return Value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Value(); }
    bool string(Json::string_t&) { return Value(); }
    bool binary(Json::binary_t&) { return Value(); }
    bool start_object(size_t) { return Value() && Open(false); }
    bool key(Json::string_t& k) {
        // Only keys of the root object matter; a "steps" key deeper down must not mark a list.
        if (depth_ == 1) rootKey_ = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(size_t) { return Value() && Open(true); }
    bool end_array() { return Close(); }
    // Returning false ends the parse with the counters as they stood at the error, which is what
    // Where reads.
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // " (in step 3)", " (after step 2)" or nothing when the error is outside the list.
    std::string Where() const {
        // With a bare list, listDepth_ is 1. An error inside the second object of [{"wait": 1},
        // {"wait": ] is met at depth 2 with two steps counted, giving " (in step 2)"; garbage
        // right after the first object is met at depth 1, giving " (after step 1)". Once the list
        // has closed, depth_ is below listDepth_ and nothing is said.
        if (listDepth_ == 0 || steps_ == 0 || depth_ < listDepth_) return {};
        return (depth_ > listDepth_ ? " (in step " : " (after step ") + std::to_string(steps_) + ")";
    }

private:
    bool Value() {
        if (listDepth_ != 0 && depth_ == listDepth_) ++steps_;
        return true;
    }
    bool Open(bool array) {
        ++depth_;
        // The first matching array fixes listDepth_ for good: 1 for a bare list, 2 for the "steps"
        // member. Arrays nested in steps leave it alone.
        if (array && listDepth_ == 0 && (depth_ == 1 || (depth_ == 2 && rootKey_ == "steps"))) listDepth_ = depth_;
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }

    size_t depth_ = 0, listDepth_ = 0, steps_ = 0;
    std::string rootKey_;
};

// The text is parsed a second time only for the position; the result is ignored because the caller
// already knows it is invalid.
std::string StepOfSyntaxError(const std::string& text) {
    StepCounter counter;
    nlohmann::json::sax_parse(text, &counter);
    return counter.Where();
}
}  // namespace

// The runner's own handlers are bound to this object and joined to the shared commands. "record"
// also lists "file", which its handler reads from the whole command.
ScriptRunner::ScriptRunner(RunnerOptions options)
    : options_(std::move(options)),
      steps_("step", "{\"wait\": 1}",
             SharedCommandsAnd({
                 {"wait", CommandMethod(this, &ScriptRunner::StepWait)},
                 {"network", CommandMethod(this, &ScriptRunner::StepNetwork)},
                 {"record", CommandMethod(this, &ScriptRunner::StepRecord), {"file"}},
                 {"screenshot", CommandMethod(this, &ScriptRunner::StepScreenshot)},
                 {"state", CommandMethod(this, &ScriptRunner::StepState)},
             })) {}

ScriptRunner::~ScriptRunner() = default;

// Joins without checking. An absolute name would replace outDir, so names from a script go through
// OutFile first.
std::string ScriptRunner::OutPath(const std::string& name) const { return (fs::path(options_.outDir) / name).string(); }

bool ScriptRunner::Boot() {
    // A FIFO, device or socket named as the store is a mistake on the command line: refused
    // before the game starts. (A folder in the store's place is a damaged data folder; the
    // store itself leaves it untouched and the run plays without saving, telling the player.)
    struct stat st {};
    // A path that cannot be stat'ed, such as a store not created yet, passes. stat follows links,
    // so a link to a regular file passes too.
    if (!options_.prefsFile.empty() && ::stat(options_.prefsFile.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode)) {
        error_ = "--prefs " + options_.prefsFile + ": not a regular file (" + FileKindName(st.st_mode) + ")";
        return false;
    }
    std::error_code ec;
    fs::create_directories(options_.outDir, ec);
    if (ec) {
        error_ = "cannot create the output folder " + options_.outDir + ": " + ec.message();
        return false;
    }
    // Created before the host, so that lines logged while it is built and booted are kept; the
    // boot failure message below quotes the last error among them.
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
    // Both sizes must be positive, otherwise the host's defaults stay.
    if (options_.screenWidth > 0 && options_.screenHeight > 0) {
        o.screenWidth = o.renderWidth = options_.screenWidth;
        o.screenHeight = o.renderHeight = options_.screenHeight;
    }
    host_ = std::make_unique<GameHost>(o);
    // Frames are rendered only for screenshots; the mix follows game time.
    host_->renderer().autoRender = false;
    if (options_.liveNetwork) {
        host_->SetHttp(
            std::make_unique<CurlHttpClient>(Settings::Of(host_->engine()).GetNumber("probeTimeoutSeconds", 10)));
    } else {
        // The host takes ownership; the raw pointer stays behind for StepNetwork, which treats
        // null as the live network.
        auto local = std::make_unique<LocalHttpClient>(!options_.offline);
        localHttp_ = local.get();
        host_->SetHttp(std::move(local));
    }
    // Saved takes of the mix go into the run's folder.
    Services::Of(host_->engine()).SetMixExport(std::make_unique<FolderMixExport>(options_.outDir));
    // So do videos; simulated time waits for the encoder rather than drop a picture.
    Services::Of(host_->engine())
        .SetVideoExport(std::make_unique<FolderVideoExport>(host_->engine(), options_.outDir,
                                                            video::VideoEncoderOptions{.waitWhenFull = true}));
    if (!host_->Boot()) {
        const auto errors = log_->Errors();
        error_ = "boot failed" + (errors.empty() ? std::string() : ": " + errors.back());
        return false;
    }
    return true;
}

// Each pass is one frame of fixed length, so a script's timing does not depend on how fast the
// machine runs.
void ScriptRunner::Frames(int64_t count) {
    for (int64_t i = 0; i < count; ++i) host_->Frame(HeadlessClock::FrameSeconds());
    clock_.Advance(count);
}

void ScriptRunner::Wait(double seconds) { Frames(HeadlessClock::FramesFor(seconds)); }

// The event is followed by a frame at once, so two successive pointer events are at least one
// frame apart.
void ScriptRunner::Pointer(const PointerEvent& event) {
    host_->engine().QueuePointer(event);
    Frames(1);
}

bool ScriptRunner::RunStep(size_t index, const nlohmann::json& step) {
    const CommandResult r = steps_.Run(*this, step);
    // Steps are numbered from 1 in messages: index 2 is reported as "step 3".
    if (!r) error_ = "step " + std::to_string(index + 1) + " (" + r.kind + "): " + r.error;
    return bool(r);
}

bool ScriptRunner::StepWait(CommandCall& call) {
    const nlohmann::json& v = call.value;
    // Written as "not within the range" so that a NaN would be refused as well; 0 and 3600
    // themselves are accepted.
    if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxWaitSeconds))
        return call.Fail("expected seconds (a number from 0 to " + std::to_string(int(kMaxWaitSeconds)) + ")");
    Wait(v.get<double>());
    return true;
}

bool ScriptRunner::StepNetwork(CommandCall& call) {
    if (!call.value.is_boolean()) return call.Fail("expected true or false");
    if (!localHttp_) return call.Fail("the live network cannot be switched");
    localHttp_->SetConnected(call.value.get<bool>());
    return true;
}

// The caller must have checked that `name` is a string, since get throws on other types. `path` is
// set only when the name is accepted.
bool ScriptRunner::OutFile(CommandCall& call, const nlohmann::json& name, std::string& path) {
    if (std::string bad = OutNameProblem(name.get<std::string>()); !bad.empty()) return call.Fail(bad);
    path = OutPath(name.get<std::string>());
    return true;
}

bool ScriptRunner::StepScreenshot(CommandCall& call) {
    if (!call.value.is_string() || call.value.get<std::string>().empty()) return call.Fail("expected a file name");
    std::string path;
    if (!OutFile(call, call.value, path)) return false;
    std::string err = host_->renderer().Screenshot(path);
    return err.empty() || call.Fail(err);
}

bool ScriptRunner::StepState(CommandCall& call) {
    if (!call.value.is_string() || call.value.get<std::string>().empty()) return call.Fail("expected a file name");
    std::string path;
    if (!OutFile(call, call.value, path)) return false;
    std::string why;
    // Opened before StateDump runs, because building the dump marks log lines as read; a file that
    // cannot be opened leaves them unread.
    std::FILE* f = OpenOutputFile(path, false, &why);
    if (!f) return call.Fail("cannot write " + why);
    const std::string text = StateDump().dump(1) + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition so the file is closed even after a short write. Buffered
    // data may fail only here, so its result counts too.
    ok = std::fclose(f) == 0 && ok;
    return ok || call.Fail("cannot write " + path);
}

bool ScriptRunner::StepRecord(CommandCall& call) {
    auto& device = host_->audio().offline();
    if (call.value == "start") {
        if (recording_) return call.Fail("already recording");
        std::string err;
        if (!device.StartRecording(OutPath(kRecordingTemp), err)) return call.Fail(err);
        recording_ = true;
        return true;
    }
    if (call.value == "stop") {
        // The name is checked before the recording is stopped. A bad one fails the step with
        // recording_ still set, and Finish then keeps the take.
        const nlohmann::json file = call.command.value("file", nlohmann::json());
        if (!file.is_string() || file.get<std::string>().empty())
            return call.Fail("\"stop\" needs \"file\": the WAV file name");
        std::string path;
        if (!OutFile(call, file, path)) return false;
        if (!recording_) return call.Fail("not recording");
        // Cleared before stopping, so that Finish does not stop the device again if this step
        // fails.
        recording_ = false;
        if (!device.StopRecording()) return call.Fail("writing the recording failed");
        std::error_code ec;
        // An existing file of that name is replaced. Subfolders are not created here, so a name in
        // a missing one fails.
        fs::rename(OutPath(kRecordingTemp), path, ec);
        if (ec) return call.Fail("cannot move the recording: " + ec.message());
        return true;
    }
    return call.Fail("expected \"start\" or \"stop\"");
}

ojson ScriptRunner::StateDump() {
    Engine& e = host_->engine();
    ojson head;
    head["time"] = {{"game", e.time().time},
                    {"frames", e.time().frameCount},
                    {"audioFrames", clock_.audioFrames()},
                    {"fixedSteps", e.time().fixedStepIndex}};
    ojson lines = ojson::array();
    const auto& all = log_->Lines();
    // Each dump lists only the lines added since the previous one: if the first saw 5 lines and
    // there are now 8, this one holds the last 3. Levels other than Error are marked "I ".
    for (size_t i = logRead_; i < all.size(); ++i)
        lines.push_back((all[i].level == LogLevel::Error ? "E " : "I ") + all[i].text);
    logRead_ = all.size();
    return DumpState(e, std::move(head), &lines);
}

// Runs after the last step and after a failed one; without an open recording it does nothing.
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
        error_ = "script " + options_.scriptPath + ": not valid JSON: " + parsed.error + StepOfSyntaxError(text);
        return 2;
    }
    nlohmann::json script = std::move(parsed.value);
    // Either a bare list of steps or {"steps": [...]}.
    if (script.is_object() && script.contains("steps")) script = script["steps"];
    // An object without "steps" ends up here too. An empty list is valid: the game boots and the
    // result is 0.
    if (!script.is_array()) {
        error_ = "script " + options_.scriptPath + ": expected a list of steps";
        return 2;
    }
    // An existing host is reused, so a further script continues in the same game.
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
    FileRead file = ReadRegularFile(options_.scriptPath, kMaxScriptBytes);
    if (!file) {
        error_ = "script " + options_.scriptPath + ": cannot be read (" + file.error + ")";
        return 2;
    }
    return RunText(file.bytes);
}

// The commands that play the stage as its buttons and keys would: a key press, the share
// button and a shared link, the record button. Both the runner and the web hook have them.
#include "apps/common/Commands.h"

#include <chrono>
#include <thread>

#include "apps/common/BackKey.h"
#include "engine/core/Engine.h"
#include "game/session/MixShare.h"
#include "game/stage_core/StageRecorder.h"
#include "engine/services/Services.h"

using namespace grooble;
using json = nlohmann::json;

namespace {

// {"key": NAME}: one key press, named as KeyboardEvent.key names it. Escape is the back key,
// as on the desktop and the web; the others go to the engine's keyboard.
bool Key(CommandCall& call) {
    static const char* kNamed[] = {"ArrowLeft", "ArrowRight", "ArrowUp",   "ArrowDown", "Enter", " ",
                                   "Escape",    "Delete",     "Backspace", "Tab",       "Home",  "End"};
    const json& v = call.value;
    const std::string name = v.is_string() ? v.get<std::string>() : std::string();
    bool known = name.size() == 1 && name[0] > ' ' && name[0] < 0x7f;
    for (const char* k : kNamed) known = known || name == k;
    if (!known)
        return call.Fail((v.is_string() ? "unknown key \"" + name + "\"; expected" : std::string("expected")) +
                         " a KeyboardEvent.key name (ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Enter, "
                         "\" \", Escape, Delete, Backspace, Tab, Home, End) or one character");
    if (name == "Escape") call.answer["handled"] = HandleBackKey(call.engine());
    else call.engine().QueueKey({name, false});
    call.backend.Settle();
    return true;
}

MixShare* SharePart(CommandCall& call) {
    auto* share = call.engine().FindObjectOfType<MixShare>();
    if (!share) call.Fail("the game scene is not running yet");
    return share;
}

// {"share_mix": true}: the share button's action (the code goes into the state dump's game.mix.shared).
bool ShareMix(CommandCall& call) {
    MixShare* share = SharePart(call);
    if (!share) return false;
    if (call.value != true) return call.Fail("expected true");
    share->Share();
    call.backend.Settle();
    return true;
}

// {"open_mix": "<code, #mix=code or link>"}: opens it as a link would; a refused code is the
// game's own popup, not a failed command.
bool OpenMix(CommandCall& call) {
    MixShare* share = SharePart(call);
    if (!share) return false;
    if (!call.value.is_string()) return call.Fail("expected the code (text)");
    share->Open(call.value.get<std::string>());
    call.backend.Settle();
    return true;
}

// The stage's record button; the take's phase and time, which every answer of the two carries.
StageRecorder* TakeRecorder(CommandCall& call) {
    StageRecorder* r = call.engine().FindObjectOfType<StageRecorder>();
    if (!r) call.Fail("no stage with a record button is open");
    return r;
}

bool StopTake(CommandCall& call, StageRecorder& r) {
    using Phase = StageRecorder::Phase;
    if (r.phase() == Phase::Armed) return call.Fail("the take has not begun: no loop-clock tick yet");
    if (r.phase() != Phase::Recording) return call.Fail("not recording");
    r.OnClickRecord();
    // The audio runs a look-ahead behind the game: the popup opens once it has caught up.
    if (!call.backend.SettleUntil([&r] { return r.phase() == Phase::Review; }, 60))
        return call.Fail("the take did not finish");
    return true;
}

void AnswerTake(CommandCall& call, const StageRecorder& r) {
    static const char* kPhases[] = {"idle", "armed", "recording", "finishing", "review"};
    call.answer["phase"] = kPhases[int(r.phase())];
    call.answer["seconds"] = r.elapsedSeconds();
    call.answer["startFrame"] = r.takeStartFrame();
}

// {"record_mix": ...}: the stage's record button as a player presses it. "start" arms it (the
// take begins on the next loop-clock tick), "stop" ends the take (where the backend owns time,
// after its popup has opened), "listen" plays it back (again: stops), "save" writes it where the
// platform keeps takes, "discard" throws it away; "state" only answers. Every answer carries the
// button's phase after the command.
bool RecordMix(CommandCall& call) {
    constexpr const char* kExpected = "expected \"start\", \"stop\", \"listen\", \"save\", \"discard\" or \"state\"";
    if (!call.value.is_string()) return call.Fail(kExpected);
    const std::string what = call.value.get<std::string>();
    StageRecorder* r = TakeRecorder(call);
    if (!r) return false;
    using Phase = StageRecorder::Phase;
    if (what == "start") {
        if (r->phase() != Phase::Idle) return call.Fail("the record button is not idle");
        r->Arm(false);
    } else if (what == "stop") {
        if (!StopTake(call, *r)) return false;
    } else if (what == "listen" || what == "save" || what == "discard") {
        if (r->phase() != Phase::Review) return call.Fail("there is no take to " + what);
        if (what == "listen") r->OnClickListen();
        if (what == "discard") r->OnClickDiscard();
        if (what == "save") {
            r->OnClickSave();
            if (!r->lastError().empty()) return call.Fail(r->lastError());
        }
    } else if (what != "state") {
        return call.Fail(kExpected);
    }
    if (what != "state") call.backend.Settle();
    AnswerTake(call, *r);
    call.answer["file"] = r->FileBaseName();
    call.answer["saved"] = r->lastSaved();
    call.answer["message"] = r->lastError();
    return true;
}

// {"record_video": "start"|"stop"|"save"|"state"}: a take with its pictures. "start" arms the
// record button with video capture, "stop" ends the take as record_mix does, "save" presses
// "Save video" and, where the backend owns time, lets the game run until the file is written
// (a failure fails the command with the popup's message); "state" only answers. Listening
// and discarding are record_mix's.
bool RecordVideo(CommandCall& call) {
    constexpr const char* kExpected = "expected \"start\", \"stop\", \"save\" or \"state\"";
    if (!call.value.is_string()) return call.Fail(kExpected);
    const std::string what = call.value.get<std::string>();
    StageRecorder* r = TakeRecorder(call);
    if (!r) return false;
    if (!Services::Of(call.engine()).videoExport()) return call.Fail("this host makes no videos");
    using Phase = StageRecorder::Phase;
    if (what == "start") {
        if (r->phase() != Phase::Idle) return call.Fail("the record button is not idle");
        r->Arm(true);
        call.backend.Settle();
    } else if (what == "stop") {
        if (!StopTake(call, *r)) return false;
    } else if (what == "save") {
        if (r->phase() != Phase::Review) return call.Fail("there is no take to save");
        if (!r->videoAvailable())
            return call.Fail(r->videoUnavailable().empty() ? "this take was recorded without its pictures"
                                                           : "Save video unavailable: " + r->videoUnavailable());
        r->OnClickSaveVideo();
        if (!r->videoSaving() && r->lastVideo().empty()) return call.Fail(r->lastError());
        // The encoder works in real time beside simulated frames: give it the moments it needs.
        call.backend.SettleUntil(
            [r] {
                if (r->videoSaving()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return !r->videoSaving();
            },
            200000);
        if (!r->videoSaving() && r->lastVideo().empty()) return call.Fail(r->lastError());
    } else if (what != "state") {
        return call.Fail(kExpected);
    }
    AnswerTake(call, *r);
    call.answer["video"] = r->videoAvailable();
    call.answer["videoUnavailable"] = r->videoUnavailable();
    call.answer["saving"] = r->videoSaving();
    call.answer["progress"] = r->videoProgress();
    call.answer["saved"] = r->lastVideo();
    call.answer["message"] = r->lastError();
    return true;
}

}  // namespace

std::vector<Command> StageCommands() {
    return {
        {"key", Key},
        {"share_mix", ShareMix},
        {"open_mix", OpenMix},
        {"record_mix", RecordMix},
        {"record_video", RecordVideo},
    };
}

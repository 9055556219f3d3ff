// The one interpreter of the commands that drive the game from outside: the headless runner's
// script steps and the web test hook's commands. A command is a JSON object named by one key
// ({"tap": "Canvas/Menu/BtnSettings"}); a table maps each name to one function. What really
// differs stays with each backend: how pointer events reach the game (the runner plays them
// frame by frame on simulated time, the hook queues them for the next animation frames) and
// its own rows (the runner's wait, files and recording; the hook's busy, point, clip and
// compare_render). Main thread only.
//
// Adding a command is one function and one row:
//   bool Focus(CommandCall& call);       // reads call.value, acts, fills call.answer
//   {"focus", Focus},                    // in SharedCommands(), or in a backend's own rows
//                                        // (SharedCommandsAnd in its constructor)
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

class GameHost;
namespace grooble {
class Engine;
class GameObject;
}  // namespace grooble

// What a backend gives the shared commands.
class CommandBackend {
public:
    virtual ~CommandBackend() = default;
    virtual GameHost& host() = 0;
    // One pointer event, played as a finger would: the runner feeds it and runs one frame; the
    // hook queues it, one a frame.
    virtual void Pointer(const grooble::PointerEvent& event) = 0;
    // Lets the game see a change that is no pointer event (focus): one frame where the backend
    // owns time, nothing where frames run by themselves.
    virtual void Settle() {}
    // Lets the game run until `done` holds, at most `maxFrames` frames, where the backend owns
    // time; false when it did not come. Where frames run by themselves: nothing, true.
    virtual bool SettleUntil(const std::function<bool()>& done, int maxFrames) {
        (void)done;
        (void)maxFrames;
        return true;
    }
};

// One command being run.
struct CommandCall {
    CommandBackend& backend;
    const nlohmann::json& command;  // the whole object, for keys beside the name ("file")
    const nlohmann::json& value;    // the value of its name
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();  // the hook sends it back; the runner drops it
    std::string error;

    GameHost& host() { return backend.host(); }
    grooble::Engine& engine();
    // Sets the error; false, for `return call.Fail("...")`.
    bool Fail(std::string message);
};

struct Command {
    const char* name;
    std::function<bool(CommandCall&)> run;    // false with call.error set
    std::vector<std::string> extraKeys = {};  // keys allowed beside the name ("record" takes "file")
};

struct CommandResult {
    std::string kind;   // the command's name, the key it was given, or "?" for no key
    std::string error;  // empty when it ran
    nlohmann::ordered_json answer;
    explicit operator bool() const { return error.empty(); }
};

class CommandInterpreter {
public:
    // `noun` names a command in messages ("step", "command"); `example` is one, as JSON text.
    CommandInterpreter(std::string noun, std::string example, std::vector<Command> table);
    CommandResult Run(CommandBackend& backend, const nlohmann::json& command) const;
    // The known names in table order, ", " between.
    std::string Names() const;

private:
    const Command* Find(const std::string& name) const;

    std::string noun_, example_;
    std::vector<Command> table_;
};

// The rows every backend has: tap, tap_at, drag, focus, then StageCommands().
std::vector<Command> SharedCommands();
// The stage's own: key, share_mix, open_mix, record_mix, record_video (apps/common/StageCommands.cpp).
std::vector<Command> StageCommands();
// The rows every backend has followed by the backend's own.
std::vector<Command> SharedCommandsAnd(std::initializer_list<Command> own);

// A backend's member function as a row's function: {"wait", CommandMethod(this, &Runner::StepWait)}.
template <class Backend>
std::function<bool(CommandCall&)> CommandMethod(Backend* backend, bool (Backend::*fn)(CommandCall&)) {
    return [backend, fn](CommandCall& call) { return (backend->*fn)(call); };
}

// Screen pixels (origin bottom-left) of reference canvas units (1920 x 1080, y up).
grooble::Vec2 CanvasToScreen(grooble::Engine& engine, grooble::Vec2 units);
// Screen pixels of an object's centre: directly for UI objects of overlay canvases, through the
// camera otherwise. False when it has no place on screen (no camera).
bool ScreenPointOf(GameHost& host, grooble::GameObject& object, grooble::Vec2& out);
// The screen point of the active object at `path`; false with the error set on the call.
bool PathPoint(CommandCall& call, const std::string& path, grooble::Vec2& out);
// A target is a hierarchy path or [x, y] in reference canvas units.
bool TargetPoint(CommandCall& call, const nlohmann::json& target, grooble::Vec2& out);

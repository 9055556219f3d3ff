/*
 * Runs JSON commands against the game: it finds the one table row whose name the object carries,
 * calls that row's function and returns the name, the answer and any error. The functions share a
 * CommandCall, which gives them the value to read, the backend to act through and a place for the
 * error text. Those that need a place on screen go through TargetPoint, which turns a path or a
 * pair of canvas units into screen pixels. Points are worked out before the first pointer event is
 * sent, so a bad target leaves the game untouched.
 */
#include "apps/common/Commands.h"

#include <algorithm>
#include <cmath>

#include "apps/common/GameHost.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiScene.h"

using namespace grooble;
using json = nlohmann::json;

namespace {

constexpr int kDragMoves = 12;  // pointer moves between press and release, as a finger makes
// Far off the canvas is still a place; beyond float it is not a number a pointer can have.
constexpr double kMaxCanvasUnits = 1e6;

// The type test comes first because get<double>() throws on a value that is no number. The limit
// itself passes: 1e6 is accepted, 1000001 is not.
bool OnPlane(const json& n) { return n.is_number() && std::fabs(n.get<double>()) <= kMaxCanvasUnits; }
// The size is tested before v[0] and v[1] are read, since indexing a const array past its end is
// undefined.
bool IsCanvasPoint(const json& v) { return v.is_array() && v.size() == 2 && OnPlane(v[0]) && OnPlane(v[1]); }
Vec2 CanvasPoint(CommandCall& call, const json& v) {
    return CanvasToScreen(call.engine(), {v[0].get<float>(), v[1].get<float>()});
}

void PlayTap(CommandBackend& backend, Vec2 p) {
    backend.Pointer({PointerPhase::Down, p, 0});
    backend.Pointer({PointerPhase::Up, p, 0});
}

bool Tap(CommandCall& call) {
    Vec2 p;
    if (!TargetPoint(call, call.value, p)) return false;
    PlayTap(call.backend, p);
    return true;
}

bool TapAt(CommandCall& call) {
    if (!IsCanvasPoint(call.value)) return call.Fail("expected [x, y] in reference canvas units");
    PlayTap(call.backend, CanvasPoint(call, call.value));
    return true;
}

bool Drag(CommandCall& call) {
    const json& v = call.value;
    if (!v.is_object() || !v.contains("from") || !v.contains("to"))
        return call.Fail("expected {\"from\": path or [x, y], \"to\": path or [x, y]}");
    Vec2 a, b;
    // Both ends are resolved before the press. If "to" were looked up later and failed, the
    // pointer would stay down with no release.
    if (!TargetPoint(call, v["from"], a) || !TargetPoint(call, v["to"], b)) return false;
    call.backend.Pointer({PointerPhase::Down, a, 0});
    // Counting from 1 skips a move on the press point and puts the last one on the target: from x
    // 0 to x 120 the moves are at 10, 20 and so on to 120, then the release comes at 120.
    for (int i = 1; i <= kDragMoves; ++i) {
        const float t = float(i) / kDragMoves;
        call.backend.Pointer({PointerPhase::Move, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, 0});
    }
    call.backend.Pointer({PointerPhase::Up, b, 0});
    return true;
}

bool Focus(CommandCall& call) {
    if (!call.value.is_boolean()) return call.Fail("expected true or false");
    call.engine().SetApplicationFocus(call.value.get<bool>());
    call.backend.Settle();
    return true;
}

}  // namespace

Engine& CommandCall::engine() { return host().engine(); }

bool CommandCall::Fail(std::string message) {
    error = std::move(message);
    return false;
}

std::vector<Command> SharedCommands() {
    std::vector<Command> table = {
        {"tap", Tap},
        {"tap_at", TapAt},
        {"drag", Drag},
        {"focus", Focus},
    };
    for (Command& c : StageCommands()) table.push_back(std::move(c));
    return table;
}

std::vector<Command> SharedCommandsAnd(std::initializer_list<Command> own) {
    std::vector<Command> table = SharedCommands();
    // An initializer_list gives only const access, so these rows are copied, not moved.
    table.insert(table.end(), own.begin(), own.end());
    return table;
}

CommandInterpreter::CommandInterpreter(std::string noun, std::string example, std::vector<Command> table)
    : noun_(std::move(noun)), example_(std::move(example)), table_(std::move(table)) {}

const Command* CommandInterpreter::Find(const std::string& name) const {
    for (const Command& c : table_)
        if (name == c.name) return &c;
    return nullptr;
}

std::string CommandInterpreter::Names() const {
    std::string names;
    for (const Command& c : table_) names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

// A command refused before its function runs has a null answer; once the function has run, the
// answer is whatever it filled, at least an empty object, even on failure.
CommandResult CommandInterpreter::Run(CommandBackend& backend, const json& command) const {
    CommandResult r;
    auto fail = [&](std::string kind, std::string message) {
        r.kind = std::move(kind);
        r.error = std::move(message);
        return r;
    };
    if (!command.is_object() || command.empty())
        return fail("?", "a " + noun_ + " is an object with one key, e.g. " + example_);
    // The name is the one key the table knows; a row may take further keys beside it.
    const Command* row = nullptr;
    // The scan goes on after a match to catch a second command: {"tap": ..., "drag": ...} fails as
    // "tap" with "drag" unexpected. For the same reason two rows must not share a name, or that
    // command would always be refused.
    for (const Command& c : table_)
        if (command.contains(c.name)) {
            if (row) return fail(row->name, std::string("unexpected key \"") + c.name + "\"");
            row = &c;
        }
    // nlohmann::json keeps its keys sorted, so with several unknown keys the alphabetically first
    // one is reported.
    if (!row) return fail(command.begin().key(), "unknown " + noun_ + " (" + Names() + ")");
    for (auto it = command.begin(); it != command.end(); ++it) {
        const bool extra = std::find(row->extraKeys.begin(), row->extraKeys.end(), it.key()) != row->extraKeys.end();
        if (it.key() != row->name && !extra) return fail(row->name, "unexpected key \"" + it.key() + "\"");
    }
    // The call holds references to the backend and the command, so a function must not keep it
    // beyond its own run.
    CommandCall call{backend, command, command[row->name], nlohmann::ordered_json::object(), {}};
    r.kind = row->name;
    // CommandResult counts as success when its error is empty, so a failure without text must
    // still get one. Text left by a function that returns true is dropped.
    if (!row->run(call)) r.error = call.error.empty() ? std::string("failed") : call.error;
    r.answer = std::move(call.answer);
    return r;
}

Vec2 CanvasToScreen(Engine& engine, Vec2 units) {
    CanvasScaler scaler;  // the reference canvas every scene uses (1920 x 1080, match 0.5)
    scaler.matchWidthOrHeight = 0.5f;
    // One scale serves both axes: at 0.5, {200, 100} becomes {100, 50}.
    const float scale = scaler.ScaleFor(engine.screen().width, engine.screen().height);
    return {units.x * scale, units.y * scale};
}

bool ScreenPointOf(GameHost& host, GameObject& g, Vec2& out) {
    RefreshLayout(host.engine());
    Vec2 centre;
    if (g.transform().isRect) {
        const Rect r = g.transform().rect();
        // The rect is in the object's own space, so its middle is taken there and then moved by
        // the matrix: x -50 with width 100 has its middle at 0.
        centre = g.transform().WorldMatrix().Apply({r.x + r.width / 2, r.y + r.height / 2});
    } else {
        const Vec3 p = g.transform().position();
        centre = {p.x, p.y};
    }
    Canvas* canvas = g.GetComponentInParent<Canvas>();
    if (g.transform().isRect && canvas && canvas->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) {
        out = centre;
        return true;
    }
    // World objects and world canvases go through the camera.
    host.renderer().BuildDrawList();
    const ViewMapping& view = host.renderer().scene().view();
    // On this path `out` keeps its old value, so callers must test the result first.
    if (!view.hasCamera) return false;
    out = view.worldToScreen.Apply(centre);
    return true;
}

bool PathPoint(CommandCall& call, const std::string& path, Vec2& out) {
    GameObject* g = call.engine().FindByPath(path);
    if (!g) return call.Fail("no active object at path \"" + path + "\"");
    if (!ScreenPointOf(call.host(), *g, out)) return call.Fail("object \"" + path + "\" has no place on screen");
    return true;
}

bool TargetPoint(CommandCall& call, const json& target, Vec2& out) {
    // A place on the canvas lets a drag end anywhere.
    if (IsCanvasPoint(target)) {
        out = CanvasPoint(call, target);
        return true;
    }
    // An array of the wrong length, or with a number out of range, also ends here and gets this
    // message.
    if (!target.is_string()) return call.Fail("expected a hierarchy path (text) or [x, y] in canvas units");
    return PathPoint(call, target.get<std::string>(), out);
}

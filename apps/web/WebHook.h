// The test hook behind window.grooble: the headless runner's commands (apps/common/Commands.h)
// run against the live web game, as JSON objects with one key, answered in JSON (docs/web.md):
//   {"state": true}               the headless state dump (objects, game summary, prefs, voices)
//   {"point": "path"}             where an object is: engine screen pixels and page coordinates
//   {"tap": path or [x, y]} {"tap_at": [x, y]} {"drag": {"from": path or [x, y], "to": ...}}
//   {"focus": false|true} {"back": true} {"key": "ArrowRight"} (a key press, Escape = back)
//   {"share_mix": true} {"open_mix": "code or link"}  the share button; opening a mix
//   {"record_mix": "start"|"stop"|"listen"|"save"|"discard"|"state"}  the stage's record button
//   {"record_video": "start"|"stop"|"save"|"state"}  the same with the take's pictures; Save video
//   {"clip": {"name": clip, "frames": N}}  the first frames of a clip as the mixer plays them
//   {"compare_render": true | {"fault", "change_texture", "clip_probe", "tolerance"}}  the current draw list
//                                 drawn by WebGL and by the software rasterizer, compared
// Taps and drags are played as pointer events over the next animation frames, like a finger;
// {"busy": true} tells whether some are still queued. Main thread only.
#pragma once
#include <deque>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/common/Commands.h"
#include "engine/core/Input.h"

class GameHost;
namespace grooble {
class GameObject;
namespace web {
class WebPresenter;
}
}  // namespace grooble

class WebHook : public CommandBackend {
public:
    explicit WebHook(GameHost& host);
    std::string Run(const std::string& json);
    // Feeds one queued pointer event to the engine; called once per frame.
    void Tick();
    // Escape: closes the open popup or goes back one screen.
    void Back();
    void SetPresenter(grooble::web::WebPresenter* presenter) { presenter_ = presenter; }

    GameHost& host() override { return host_; }

private:
    // Pointer events wait for the animation frames, one a frame.
    void Pointer(const grooble::PointerEvent& event) override { queued_.push_back(event); }
    // ---- the hook's own commands
    bool State(CommandCall& call);
    bool Busy(CommandCall& call);
    bool Point(CommandCall& call);
    bool BackCommand(CommandCall& call);
    bool Clip(CommandCall& call);
    bool CompareRender(CommandCall& call);

    GameHost& host_;
    grooble::web::WebPresenter* presenter_ = nullptr;
    std::deque<grooble::PointerEvent> queued_;
    CommandInterpreter commands_;
};

// The test hook behind window.grooble: the headless runner's commands run against the live web
// game, as JSON objects with one key, answered in JSON (docs/web.md):
//   {"state": true}               the headless state dump (objects, game summary, prefs, voices)
//   {"point": "path"}             where an object is: engine screen pixels and page coordinates
//   {"tap": "path"} {"tap_at": [x, y]} {"drag": {"from": "path", "to": "path"}}
//   {"focus": false|true} {"back": true} {"key": "ArrowRight"} (a key press, Escape = back)
//   {"share_mix": true} {"open_mix": "code or link"}  the share button; opening a mix
//   {"compare_render": true | {"fault", "change_texture", "clip_probe", "tolerance"}}  the current draw list
//                                 drawn by WebGL and by the software rasterizer, compared
//   {"record_mix": "start"|"stop"|"listen"|"save"|"discard"|"state"}  the stage's record button
// Taps and drags are played as pointer events over the next animation frames, like a finger;
// {"busy": true} tells whether some are still queued. Main thread only.
#pragma once
#include <deque>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Input.h"

class GameHost;
namespace grooble {
class GameObject;
namespace web {
class WebPresenter;
}
}  // namespace grooble

class WebHook {
public:
    explicit WebHook(GameHost& host) : host_(host) {}
    std::string Run(const std::string& json);
    // Feeds one queued pointer event to the engine; called once per frame.
    void Tick();
    // Escape: closes the open popup or goes back one screen.
    void Back();
    void SetPresenter(grooble::web::WebPresenter* presenter) { presenter_ = presenter; }

private:
    nlohmann::ordered_json Step(const nlohmann::json& cmd);
    bool PointOf(const std::string& path, grooble::Vec2& out, std::string& error);
    nlohmann::ordered_json CompareRender(const nlohmann::json& options);
    nlohmann::ordered_json RecordMix(const nlohmann::json& what);
    nlohmann::ordered_json KeyCommand(const nlohmann::json& key);

    GameHost& host_;
    grooble::web::WebPresenter* presenter_ = nullptr;
    std::deque<grooble::PointerEvent> queued_;
};

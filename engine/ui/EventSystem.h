// The UI event system: an engine subsystem run in the input phase of each frame. It takes the
// queued pointer events (mouse and touch alike), raycasts the UI (and world colliders) and
// sends pointer down, up, click (release over the object that took the press), begin drag
// (once the pointer has moved dragThreshold screen pixels from the press), drag, drop and end
// drag to the handlers. One pointer at a time: events of other pointers while one is pressed
// are ignored. Main thread only.
#pragma once
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiScene.h"

namespace grooble {

class EventSystem {
public:
    explicit EventSystem(Engine& engine);
    // Makes the engine's event system and hooks it into the input phase (engine setup only).
    static EventSystem& Install(Engine& engine);
    static EventSystem& Of(Engine& engine) { return engine.RequireSubsystem<EventSystem>("EventSystem"); }

    float dragThreshold = 10;  // screen pixels
    bool enabled = true;
    // Every press, wherever it lands (also on nothing), once the raycast is made and before any
    // handler runs: for things that close when the player presses elsewhere.
    UiEvent<const PointerEventData&> onPress;

    // Every raycast target under the screen point, front-most first. Outside the input phase
    // it walks the scene afresh; from a handler run by Process it uses the frame's walk, and at
    // the point of the event being handled it answers with that event's hits.
    void RaycastAll(Vec2 screen, std::vector<RaycastResult>& out);
    // Handles the frame's queued pointer events now (the input-phase hook calls it): one scene
    // walk for all of them, one raycast for each.
    void Process();
    // One event on its own (a fresh scene walk).
    void Handle(const PointerEvent& e);
    bool IsPointerPressed() const { return pressed_; }
    const PointerEventData& current() const { return data_; }

    // Work done so far, for tests and benchmarks: UI scene walks and raycasts.
    uint64_t sceneBuilds() const { return sceneBuilds_; }
    uint64_t raycasts() const { return raycasts_; }

private:
    void Down(const PointerEvent& e);
    void Move(const PointerEvent& e);
    void Up(const PointerEvent& e, bool cancelled);
    RaycastResult Front(Vec2 screen);
    void EnsureScene();

    Engine& engine_;
    UiScene scene_;
    std::vector<RaycastResult> hits_;  // of the event being handled, at hitsAt_
    Vec2 hitsAt_;
    bool hitsValid_ = false;
    bool inFrame_ = false;  // inside Process: scene_ is this frame's walk once sceneBuilt_
    bool sceneBuilt_ = false;
    uint64_t sceneBuilds_ = 0;
    uint64_t raycasts_ = 0;
    PointerEventData data_;
    bool pressed_ = false;
};

}  // namespace grooble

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
    // The engine's event system; created (and hooked into the input phase) on first use.
    static EventSystem& Of(Engine& engine);

    float dragThreshold = 10;  // screen pixels
    bool enabled = true;
    // Every press, wherever it lands (also on nothing), once the raycast is made and before any
    // handler runs: for things that close when the player presses elsewhere.
    UiEvent<const PointerEventData&> onPress;

    // Every raycast target under the screen point, front-most first (fresh scene walk).
    void RaycastAll(Vec2 screen, std::vector<RaycastResult>& out);
    // Handles queued pointer events now (the input-phase hook calls it).
    void Process();
    void Handle(const PointerEvent& e);
    bool IsPointerPressed() const { return pressed_; }
    const PointerEventData& current() const { return data_; }

private:
    void Down(const PointerEvent& e);
    void Move(const PointerEvent& e);
    void Up(const PointerEvent& e, bool cancelled);
    RaycastResult Front(Vec2 screen);

    Engine& engine_;
    UiScene scene_;
    std::vector<RaycastResult> hits_;
    PointerEventData data_;
    bool pressed_ = false;
};

}  // namespace grooble

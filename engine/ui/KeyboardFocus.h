// Keyboard play: an engine subsystem run in the input phase, after the event system. It takes
// the queued key events, offers each to the key handlers (the game's shortcuts) and otherwise
// moves a focus over what a tap could click: the arrow keys go to the nearest such element in
// their direction, Enter and Space tap the focused one (a press and a release at its centre,
// through the event system, so it behaves exactly as a finger would). The focus is drawn as a
// ring on top of everything while the keyboard is in use; a pointer press hides it.
// Targets are the objects with an enabled click handler whose centre a tap would reach (not
// covered by a popup, not clipped away), so an open popup takes the focus by itself.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiScene.h"

namespace grooble {

enum class FocusDirection { Left, Right, Up, Down };

// Index of the rect an arrow from `from` goes to, or -1 when none lies that way. Rects are
// screen pixels (y up). A candidate counts when its centre lies beyond `from`'s centre in the
// direction; the nearest wins, with sideways offset weighing more than distance ahead, so a
// row or column is followed before a diagonal. `skip` is left out (the focused one).
int NextInDirection(const Rect& from, const std::vector<Rect>& candidates, FocusDirection direction, int skip = -1);

struct FocusTarget {
    Ref<GameObject> object;  // the object whose click handler a tap reaches
    Rect screen;             // screen pixels, y up: the union of its raycast graphics
};

class KeyboardFocus {
public:
    explicit KeyboardFocus(Engine& engine);
    // Made by the engine's setup after the event system and the renderer: it hooks into the
    // input phase and draws its ring in the renderer's overlay.
    static KeyboardFocus& Install(Engine& engine);
    static KeyboardFocus& Of(Engine& engine) { return engine.RequireSubsystem<KeyboardFocus>("KeyboardFocus"); }

    // Called for every key before navigation; true when it took the key.
    using KeyHandler = std::function<bool(const KeyEvent&)>;
    uint64_t AddKeyHandler(KeyHandler handler);
    void RemoveKeyHandler(uint64_t id);

    // Handles the queued key events now (the input-phase hook calls it).
    void Process();
    void Handle(const KeyEvent& e);
    // Moves the focus one step; false when nothing lies that way (the focus stays). Inside a
    // scroll view the content scrolls to bring the next element in, whole.
    bool Move(FocusDirection direction);
    // Taps `target` at its centre as a finger would; false when a tap cannot reach it now.
    bool Activate(GameObject& target);
    // Focuses `target` (shown when `show`); null clears the focus and where it was.
    void SetFocus(GameObject* target, bool show = true);

    GameObject* focused() const { return focused_.Get(); }
    bool visible() const { return visible_ && focused_.Get(); }
    // Everything the focus can go to now, in hierarchy drawing order (fresh scene walk).
    std::vector<FocusTarget> Targets();
    // The focus ring in frame pixels, appended to the draw list when shown; `scene` is the
    // walk the frame was drawn from.
    void DrawRing(DrawList& list, const UiScene& scene);

private:
    // Moves the focus off an element that is gone or covered; true when it moved.
    bool Revalidate();
    bool Tap(const FocusTarget& target);
    // Nothing lies that way: a scroll view around the focus moves its content one focused
    // element's size that way; false when there is none or it is at its end.
    bool ScrollToward(FocusDirection direction, const Rect& focusedRect);
    // Scrolls the scroll view around `g` (if any) so that all of it shows.
    void RevealInScroll(GameObject& g);

    Engine& engine_;
    UiScene scene_;
    std::vector<RaycastResult> hits_;
    std::vector<std::pair<uint64_t, KeyHandler>> handlers_;
    uint64_t nextHandler_ = 0;
    Ref<GameObject> focused_;
    Rect lastRect_;  // screen pixels of the focused object when last seen
    bool hasLastRect_ = false;
    bool visible_ = false;
    bool tapping_ = false;  // our own taps do not hide the ring
};

}  // namespace grooble

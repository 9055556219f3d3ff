// The web backend's input and page events, through Emscripten's html5 API: mouse and touch on
// the canvas become the engine's PointerEvents (one pointer: the first finger down), mapped
// from page coordinates to engine screen pixels (origin bottom-left); the page neither scrolls
// nor zooms while playing. Page visibility and window focus become the engine's application
// focus; Escape is reported as "back", the other keys (not while a text field of the page
// has the focus, nor with Ctrl, Alt or Meta held) become the engine's KeyEvents.
// Owned by the web platform; main thread only.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace grooble::web {

class WebInput {
public:
    // `canvas` is a CSS selector of the game's canvas element.
    WebInput(Engine& engine, std::string canvas = "#canvas");
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // Page shown or hidden (the audio output pauses while hidden).
    std::function<void(bool visible)> onVisibility;
    // Escape pressed.
    std::function<void()> onBack;

    // Screen pixels of a point given in CSS pixels relative to the page's viewport.
    Vec2 ToScreen(double clientX, double clientY) const;
    void Pointer(PointerPhase phase, double clientX, double clientY);
    // A key press, named as KeyboardEvent.key names it.
    void Key(const std::string& key, bool repeat);

    // html5 callback entry points (public for the C callbacks in the .cpp).
    void SetVisible(bool visible);
    void SetWindowFocus(bool focused);
    bool mouseDown = false;
    long touchId = -1;  // the finger that is the pointer; -1 when none

private:
    void UpdateFocus();
    Engine& engine_;
    std::string canvas_;
    bool visible_ = true;
    bool windowFocus_ = true;
};

}  // namespace grooble::web

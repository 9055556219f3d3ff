/*
 * Emscripten calls the free functions here with the browser's events, and each finds its WebInput
 * through the user pointer. The mouse and touch handlers keep the press in mouseDown and touchId
 * and pass accepted points to Pointer, which converts them with ToScreen and queues them on the
 * engine. OnKey sends Escape to onBack and the rest to Key. Visibility and window focus each set a
 * flag, and UpdateFocus joins the two into one engine state. The callbacks hold the object's
 * address from constructor to destructor, so it must not move in between.
 */
#include "engine/platform/web/WebInput.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace {

using grooble::PointerPhase;
using grooble::web::WebInput;

// Canvas rectangle in CSS pixels relative to the viewport.
EM_JS(void, grooble_canvas_rect, (double* out), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[out >> 3] = r.left; HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width; HEAPF64[(out >> 3) + 3] = r.height;
});

// A press starts only on the canvas; mouseDown then lets the document's moves and releases through
// until the button comes up. EM_TRUE makes Emscripten prevent the browser's default action,
// EM_FALSE leaves it.
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* in = static_cast<WebInput*>(user);
    // On a move, button does not tell what is held, so it is tested only for presses and releases;
    // letting go of the right button does not end a left-button press.
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        in->mouseDown = true;
        in->Pointer(PointerPhase::Down, e->clientX, e->clientY);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if (!in->mouseDown) return EM_FALSE;
        in->Pointer(PointerPhase::Move, e->clientX, e->clientY);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (!in->mouseDown) return EM_FALSE;
        in->mouseDown = false;
        in->Pointer(PointerPhase::Up, e->clientX, e->clientY);
        return EM_TRUE;
    default:
        return EM_FALSE;
    }
}

// The list also holds fingers that did not change in this event, hence the isChanged test. If
// finger 0 is down and finger 1 joins, lifting finger 0 sends Up, and finger 1 stays ignored until
// it touches down anew.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* in = static_cast<WebInput*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (in->touchId >= 0) continue;  // one pointer: later fingers are ignored
            in->touchId = t.identifier;
            in->Pointer(PointerPhase::Down, t.clientX, t.clientY);
        } else if (t.identifier == in->touchId) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                in->Pointer(PointerPhase::Move, t.clientX, t.clientY);
            } else {
                // Frees the slot, so the next touchstart can claim it.
                in->touchId = -1;
                in->Pointer(type == EMSCRIPTEN_EVENT_TOUCHEND ? PointerPhase::Up : PointerPhase::Cancel, t.clientX, t.clientY);
            }
        }
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebInput*>(user)->SetVisible(!e->hidden);
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
    static_cast<WebInput*>(user)->SetWindowFocus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

// 1 while the page's keyboard focus is in a text field: its keys are the field's.
EM_JS(int, grooble_typing_in_field, (), {
    var el = document.activeElement;
    if (!el) return 0;
    var tag = el.tagName;
    return (tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || el.isContentEditable) ? 1 : 0;
});

// Keys whose browser default (scrolling, going back, pressing a focused page button) would
// fight the game's own use of them.
bool OwnsDefault(const std::string& key) {
    return key == "ArrowLeft" || key == "ArrowRight" || key == "ArrowUp" || key == "ArrowDown" || key == " " ||
           key == "Enter" || key == "Backspace" || key == "Delete";
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* user) {
    auto* in = static_cast<WebInput*>(user);
    // Shortcuts of the browser (reload, copy, tab switching) and text fields keep their keys.
    if (e->ctrlKey || e->altKey || e->metaKey || grooble_typing_in_field()) return EM_FALSE;
    const std::string key = e->key;
    if (key == "Escape") {
        // A held Escape repeats its keydown; only the first press counts as back.
        if (e->repeat) return EM_FALSE;
        if (in->onBack) in->onBack();
        return EM_TRUE;
    }
    in->Key(key, e->repeat);
    return OwnsDefault(key) ? EM_TRUE : EM_FALSE;
}

}  // namespace

namespace grooble::web {

// The selector is kept in canvas_ because the destructor needs it to find the same element again.
WebInput::WebInput(Engine& engine, std::string canvas) : engine_(engine), canvas_(std::move(canvas)) {
    const char* c = canvas_.c_str();
    emscripten_set_mousedown_callback(c, this, EM_TRUE, OnMouse);
    // Moves and releases outside the canvas still belong to a press that began on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(c, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(c, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(c, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(c, this, EM_TRUE, OnTouch);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnFocus);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnKey);
}

// A null callback removes the handler set for that event on that target.
WebInput::~WebInput() {
    const char* c = canvas_.c_str();
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
}

Vec2 WebInput::ToScreen(double clientX, double clientY) const {
    double r[4];
    grooble_canvas_rect(r);
    const Screen& s = engine_.screen();
    // With r = {100, 50, 400, 200} the point (200, 100) gives u = 0.25 and v = 0.25; on an 800 x
    // 600 screen that is (200, 450), since v runs down and engine y runs up. A canvas without size
    // gives 0 instead of a division by zero. Nothing is clamped, so a drag that leaves the canvas
    // gives positions outside the screen.
    const double u = r[2] > 0 ? (clientX - r[0]) / r[2] : 0;
    const double v = r[3] > 0 ? (clientY - r[1]) / r[3] : 0;
    return Vec2{float(u * s.width), float((1.0 - v) * s.height)};
}

void WebInput::Pointer(PointerPhase phase, double clientX, double clientY) {
    PointerEvent e;
    e.phase = phase;
    e.position = ToScreen(clientX, clientY);
    engine_.QueuePointer(e);
}

void WebInput::Key(const std::string& key, bool repeat) {
    // Named keys and single characters; "Unidentified", "Shift" and the like mean nothing to the game.
    if (key.empty() || key == "Unidentified" || key == "Shift" || key == "Control" || key == "Alt" || key == "Meta")
        return;
    engine_.QueueKey({key, repeat});
}

void WebInput::SetVisible(bool visible) {
    // A repeated report ends here, so onVisibility runs once per real change.
    if (visible == visible_) return;
    visible_ = visible;
    if (onVisibility) onVisibility(visible);
    UpdateFocus();
}

void WebInput::SetWindowFocus(bool focused) {
    windowFocus_ = focused;
    UpdateFocus();
}

void WebInput::UpdateFocus() {
    const bool focus = visible_ && windowFocus_;
    // The engine hears only of changes: hiding a page whose window already lost focus makes no
    // second call.
    if (focus != engine_.hasFocus()) engine_.SetApplicationFocus(focus);
}

}  // namespace grooble::web

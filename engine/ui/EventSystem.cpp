#include "engine/ui/EventSystem.h"

#include <memory>

namespace grooble {

EventSystem::EventSystem(Engine& engine) : engine_(engine) {}

EventSystem& EventSystem::Install(Engine& engine) {
    if (auto* s = engine.GetSubsystem<EventSystem>()) return *s;
    auto& s = engine.AddSubsystem(std::make_unique<EventSystem>(engine));
    engine.AddPhaseHook(FramePhase::Input, "EventSystem", [&s] { s.Process(); });
    return s;
}

void EventSystem::EnsureScene() {
    if (inFrame_ && sceneBuilt_) return;
    // The frame size only matters for clip rects, which scale with it: use the screen's.
    scene_.Build(engine_, engine_.screen().width, engine_.screen().height);
    ++sceneBuilds_;
    sceneBuilt_ = inFrame_;
}

void EventSystem::RaycastAll(Vec2 screen, std::vector<RaycastResult>& out) {
    if (inFrame_ && hitsValid_ && screen == hitsAt_) {
        out = hits_;  // a handler asking about the point its event already raycast
        return;
    }
    EnsureScene();
    scene_.Raycast(engine_, screen, out);
    ++raycasts_;
}

RaycastResult EventSystem::Front(Vec2 screen) {
    // Every event raycasts anew (a handler of the one before may have hidden or shown
    // something); only the scene walk is shared within the frame.
    hitsValid_ = false;
    RaycastAll(screen, hits_);
    hitsAt_ = screen;
    hitsValid_ = true;
    return hits_.empty() ? RaycastResult{} : hits_.front();
}

void EventSystem::Process() {
    std::vector<PointerEvent> events = engine_.TakePointerEvents();
    if (events.empty() || !enabled) return;  // taken either way: a disabled system drops them
    // Layout and the walk are the costly part of a raycast, and a frame's events see one
    // scene: walk it once. Objects a handler destroys stay in memory until the frame ends, and
    // the raycast skips what was hidden since the walk.
    struct FrameScope {
        EventSystem& s;
        explicit FrameScope(EventSystem& s) : s(s) { s.inFrame_ = true; }
        ~FrameScope() { s.inFrame_ = s.sceneBuilt_ = s.hitsValid_ = false; }
    } scope(*this);
    for (const PointerEvent& e : events)
        if (enabled) Handle(e);
}

void EventSystem::Handle(const PointerEvent& e) {
    if (pressed_ && e.pointerId != data_.pointerId) return;
    switch (e.phase) {
        case PointerPhase::Down:
            if (pressed_) Up(e, true);  // a lost release: finish the old press without a click
            Down(e);
            break;
        case PointerPhase::Move: Move(e); break;
        case PointerPhase::Up: Up(e, false); break;
        case PointerPhase::Cancel: Up(e, true); break;
    }
}

void EventSystem::Down(const PointerEvent& e) {
    data_ = PointerEventData{};
    data_.pointerId = e.pointerId;
    data_.position = data_.pressPosition = e.position;
    data_.pointerCurrentRaycast = data_.pointerPressRaycast = Front(e.position);
    GameObject* hit = data_.pointerCurrentRaycast.gameObject.Get();
    data_.pointerEnter = hit;
    data_.eligibleForClick = true;
    pressed_ = true;
    onPress.Invoke(data_);
    GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    data_.pointerClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // Without a down handler, the click handler takes the press.
    data_.pointerPress = press ? press : data_.pointerClick.Get();
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    data_.pointerDrag = drag;
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data_); });
}

void EventSystem::Move(const PointerEvent& e) {
    data_.delta = e.position - data_.position;
    data_.position = e.position;
    if (!pressed_) return;
    data_.pointerCurrentRaycast = Front(e.position);
    data_.pointerEnter = data_.pointerCurrentRaycast.gameObject;
    GameObject* drag = data_.pointerDrag.Get();
    if (!drag) return;
    if (!data_.dragging && (e.position - data_.pressPosition).Length() >= dragThreshold) {
        data_.dragging = true;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        // A drag taken by another object than the click target cancels the click, and one
        // taken by another object than the pressed one cancels that press.
        if (data_.pointerClick.Get() != drag) data_.eligibleForClick = false;
        if (data_.pointerPress.Get() != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(data_.pointerPress.Get(),
                                                      [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
            data_.eligibleForClick = false;
            data_.pointerPress.Reset();
        }
    }
    if (data_.dragging && data_.pointerDrag.IsAlive())
        ExecuteEvents::Execute<IDragHandler>(data_.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Up(const PointerEvent& e, bool cancelled) {
    data_.delta = e.position - data_.position;
    data_.position = e.position;
    pressed_ = false;
    data_.pointerCurrentRaycast = Front(e.position);
    GameObject* hit = data_.pointerCurrentRaycast.gameObject.Get();
    ExecuteEvents::Execute<IPointerUpHandler>(data_.pointerPress.Get(),
                                              [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    GameObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    if (!cancelled && data_.eligibleForClick && clickTarget && data_.pointerClick.Get() == clickTarget)
        ExecuteEvents::Execute<IPointerClickHandler>(clickTarget,
                                                     [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    if (data_.dragging) {
        if (!cancelled) ExecuteEvents::ExecuteHierarchy<IDropHandler>(hit, [&](IDropHandler& h) { h.OnDrop(data_); });
        if (data_.pointerDrag.IsAlive())
            ExecuteEvents::Execute<IEndDragHandler>(data_.pointerDrag.Get(),
                                                    [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    }
    data_.dragging = false;
    data_.pointerPress.Reset();
    data_.pointerClick.Reset();
    data_.pointerDrag.Reset();
    data_.eligibleForClick = false;
}

}  // namespace grooble

/*
 * Runs tweens as a subsystem of the engine, which owns them and steps them once per frame. The DO
 * functions build a TweenState through Make: its onStart reads the start value when the tween
 * first runs, and its apply writes the eased mix of start and end. A TweenHandle holds ids instead
 * of a pointer and looks the state up on each call, so calls on a finished handle do nothing.
 * Killing only marks a state, and Update erases marked ones after its loop, which keeps references
 * valid while callbacks run.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace grooble {

// A second call returns the manager already there. Adding the hook again would step each tween
// twice per frame.
TweenManager& TweenManager::Install(Engine& engine) {
    if (auto* m = engine.GetSubsystem<TweenManager>()) return *m;
    auto& m = engine.AddSubsystem(std::make_unique<TweenManager>());
    m.engine_ = &engine;
    engine.AddPhaseHook(FramePhase::Tweens, "TweenManager",
                        [&m, &engine] { m.Update(engine.time().deltaTime, engine.time().unscaledDeltaTime); });
    return m;
}

TweenManager& TweenManager::Of(Engine& engine) { return engine.RequireSubsystem<TweenManager>("TweenManager"); }

// States are boxed, so their addresses survive growth of the vector when a callback adds a tween
// during Update.
TweenHandle TweenManager::Add(TweenState state) {
    state.id = nextId_++;
    // delayLeft counts down while delay keeps the full value for Restart and Rewind.
    state.delayLeft = state.delay;
    tweens_.push_back(std::make_unique<TweenState>(std::move(state)));
    return TweenHandle(engine_ ? engine_->id() : 0, tweens_.back()->id);
}

// Skips killed states that are still waiting to be erased, so a handle goes dead at the moment of
// the kill.
TweenState* TweenManager::Find(uint64_t id) {
    for (auto& t : tweens_)
        if (t->id == id && !t->killed) return t.get();
    return nullptr;
}

size_t TweenManager::ActiveCount() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->killed; }));
}

namespace {
// hasTarget tells a tween made without a target, which must keep running, from one whose target
// has died.
bool TargetGone(const TweenState& t) { return t.hasTarget && !t.target.IsAlive(); }
}  // namespace

// Writes the value for the current position. It marks the tween killed instead if the target is
// gone, so callers must check killed before running callbacks.
void TweenManager::Evaluate(TweenState& t) {
    if (TargetGone(t)) {
        t.killed = true;
        return;
    }
    // A tween completed before its first step arrives here unstarted. onStart has to run first,
    // because apply reads the start value it captures.
    if (!t.started) {
        t.started = true;
        if (t.onStart) t.onStart();
    }
    // A zero duration counts as finished, which also avoids dividing by zero.
    double frac = t.duration > 0 ? t.position / t.duration : 1.0;
    // Odd rounds of a yoyo run backwards: a quarter into the second round, loopsDone is 1 and 0.25
    // becomes 0.75.
    if (t.loopType == LoopType::Yoyo && (t.loopsDone % 2) == 1) frac = 1.0 - frac;
    if (t.apply) t.apply(grooble::Evaluate(t.ease, static_cast<float>(std::clamp(frac, 0.0, 1.0))));
}

// Jumps to the end of the current round and completes there, without playing the remaining loops.
void TweenManager::Finish(TweenState& t) {
    t.delayLeft = 0;
    t.position = t.duration;
    t.direction = 1;
    Evaluate(t);
    if (t.killed) return;
    t.playing = false;
    if (t.onComplete) t.onComplete();
    if (t.autoKill) t.killed = true;
}

void TweenManager::Step(TweenState& t, double dt) {
    // The delay holds back forward play only; a tween running backwards ignores it.
    if (t.delayLeft > 0 && t.direction > 0) {
        t.delayLeft -= static_cast<float>(dt);
        if (t.delayLeft > 0) return;
        // The part of the step beyond the delay goes into the tween. With 0.2 left and a step of
        // 0.3, delayLeft becomes -0.1 and play advances by 0.1.
        dt = -t.delayLeft;
        t.delayLeft = 0;
    }
    if (!t.started) {
        t.started = true;
        if (t.onStart) t.onStart();
        if (TargetGone(t)) {
            t.killed = true;
            return;
        }
    }
    t.position += dt * t.direction;
    if (t.direction > 0 && t.position >= t.duration) {
        // A negative count loops forever. With loops at 3, another round follows while loopsDone
        // is 0 or 1, and the third round completes.
        bool more = t.loops < 0 || t.loopsDone + 1 < t.loops;
        // A zero duration must not loop: fmod by zero gives no number, and an endless tween would
        // never finish.
        if (more && t.duration > 0) {
            ++t.loopsDone;
            // Carries the overshoot into the next round: position 1.25 with duration 1 continues
            // at 0.25.
            t.position = std::fmod(t.position - t.duration, static_cast<double>(t.duration));
            Evaluate(t);
            return;
        }
        t.position = t.duration;
        Evaluate(t);
        if (t.killed) return;
        // Cleared before the callbacks, so an onComplete that restarts a tween without autoKill is
        // not undone here.
        t.playing = false;
        if (t.onUpdate) t.onUpdate();
        if (t.onComplete) t.onComplete();
        if (t.autoKill) t.killed = true;
        return;
    }
    // Reaching the start stops the tween but does not kill it, even with autoKill, so it can be
    // played forward again.
    if (t.direction < 0 && t.position <= 0) {
        t.position = 0;
        Evaluate(t);
        if (t.killed) return;
        t.playing = false;
        if (t.onUpdate) t.onUpdate();
        if (t.onRewind) t.onRewind();
        return;
    }
    Evaluate(t);
    if (!t.killed && t.onUpdate) t.onUpdate();
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    // The count is fixed up front, so tweens added by callbacks take their first step in the next
    // Update.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenState& t = *tweens_[i];
        if (t.killed || !t.playing) continue;
        if (TargetGone(t)) {
            t.killed = true;
            continue;
        }
        Step(t, t.unscaled ? unscaledDeltaTime : deltaTime);
    }
    // Erasing inside the loop would shift the indices and could destroy a state whose callback is
    // still running.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->killed; }), tweens_.end());
}

// Returns how many tweens were killed, paused ones included. The size is read on each pass, so
// tweens for the same target that an onComplete adds are killed and counted too.
int TweenManager::KillTarget(const Object& target, bool complete) {
    int n = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        TweenState& t = *tweens_[i];
        if (t.killed || !t.hasTarget || !(t.target.handle() == target.handle())) continue;
        if (complete) Finish(t);
        t.killed = true;
        ++n;
    }
    return n;
}

// ---------------------------------------------------------------- handle

TweenManager* TweenHandle::Manager() const {
    // Looked up by id each time, so a handle that outlives its engine holds no dangling pointer.
    Engine* e = Engine::Find(engine_);
    return e ? e->GetSubsystem<TweenManager>() : nullptr;
}

TweenState* TweenHandle::State() const {
    if (id_ == 0) return nullptr;
    TweenManager* m = Manager();
    return m ? m->Find(id_) : nullptr;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* t = State()) t->ease = ease;
    return *this;
}
// Sets both values: Add has already copied delay into delayLeft, so changing delay alone would
// show only after a Restart or Rewind.
TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto* t = State()) t->delay = t->delayLeft = seconds;
    return *this;
}
TweenHandle& TweenHandle::SetUpdate(bool unscaledTime) {
    if (auto* t = State()) t->unscaled = unscaledTime;
    return *this;
}
// loops is the total number of rounds, so 0 and 1 both play once.
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto* t = State()) {
        t->loops = loops;
        t->loopType = type;
    }
    return *this;
}
TweenHandle& TweenHandle::SetAutoKill(bool autoKill) {
    if (auto* t = State()) t->autoKill = autoKill;
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto* t = State()) t->onComplete = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnRewind(std::function<void()> fn) {
    if (auto* t = State()) t->onRewind = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    if (auto* t = State()) t->onUpdate = std::move(fn);
    return *this;
}
void TweenHandle::Kill(bool complete) {
    if (auto* t = State()) {
        // Manager() cannot be null here, because State() found the tween through it.
        if (complete) Manager()->Finish(*t);
        t->killed = true;
    }
}
void TweenHandle::Pause() {
    if (auto* t = State()) t->playing = false;
}
void TweenHandle::Play() {
    if (auto* t = State()) t->playing = true;
}
void TweenHandle::Restart() {
    if (auto* t = State()) {
        t->position = 0;
        t->loopsDone = 0;
        t->direction = 1;
        t->delayLeft = t->delay;
        t->playing = true;
        // Puts the start value back at once, even if a delay follows. An unstarted tween has
        // captured no start value and is left alone. started stays true, so the original start
        // value is used again.
        if (t->started) Manager()->Evaluate(*t);
    }
}
// Like Restart but leaves the tween paused and its direction unchanged. onRewind runs even if the
// tween never started.
void TweenHandle::Rewind() {
    if (auto* t = State()) {
        t->position = 0;
        t->loopsDone = 0;
        t->playing = false;
        t->delayLeft = t->delay;
        if (t->started) Manager()->Evaluate(*t);
        if (t->onRewind) t->onRewind();
    }
}
void TweenHandle::PlayForward() {
    if (auto* t = State()) {
        t->direction = 1;
        // A tween already at its end stays stopped, so onComplete does not fire again. With zero
        // duration position equals duration from the beginning, so that case is let through.
        t->playing = t->position < t->duration || t->duration == 0;
        if (!t->playing && !t->started) t->playing = true;
    }
}
// Does nothing visible at position 0, as there is no way left to go back.
void TweenHandle::PlayBackwards() {
    if (auto* t = State()) {
        t->direction = -1;
        t->playing = t->position > 0;
    }
}
void TweenHandle::Complete() {
    if (auto* t = State()) Manager()->Finish(*t);
}
bool TweenHandle::IsActive() const { return State() != nullptr; }
// Also true while the delay is still running.
bool TweenHandle::IsPlaying() const {
    auto* t = State();
    return t && t->playing;
}

// ---------------------------------------------------------------- shortcuts

namespace {
// The engine that owns `target`, so a tween started while another engine is current still runs
// where its target lives.
Engine& EngineOf(const Object* target) {
    // dynamic_cast of a null pointer gives null, so a tween without a target falls through to the
    // current engine, which must then exist.
    if (auto* g = dynamic_cast<const GameObject*>(target)) return g->engine();
    if (auto* c = dynamic_cast<const Component*>(target)) return c->engine();
    return *Engine::Current();
}

TweenHandle Make(Object* target, float duration, std::function<void()> onStart, std::function<void(float)> apply) {
    TweenState s;
    if (target) {
        s.target = Ref<Object>(target);
        s.hasTarget = true;
    }
    // A negative duration becomes 0, which makes the tween jump to its end on the first step after
    // any delay.
    s.duration = std::max(0.f, duration);
    s.onStart = std::move(onStart);
    s.apply = std::move(apply);
    return TweenManager::Of(EngineOf(target)).Add(std::move(s));
}
// Does not clamp t, so easings that overshoot can carry the value past either end.
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }
}  // namespace

TweenHandle DOMove(GameObject& g, Vec3 to, float duration) {
    // Shared by the two lambdas below: onStart fills it and apply reads it. Reading the position
    // at the first step lets a delayed or chained tween begin from where the object is by then.
    auto from = std::make_shared<Vec3>();
    GameObject* p = &g;  // used only while the target is alive (checked before every call)
    return Make(
        &g, duration, [p, from] { *from = p->transform().position(); },
        [p, from, to](float t) { p->transform().SetPosition(Lerp(*from, to, t)); });
}

TweenHandle DOLocalMove(GameObject& g, Vec3 to, float duration) {
    auto from = std::make_shared<Vec3>();
    GameObject* p = &g;
    return Make(
        &g, duration, [p, from] { *from = p->transform().ResolvedLocalPosition(); },
        [p, from, to](float t) { p->transform().SetLocalPosition(Lerp(*from, to, t)); });
}

namespace {
// One axis of the local position; the other axes follow whatever else moves them meanwhile.
TweenHandle LocalMoveAxis(GameObject& g, float Vec3::*axis, float to, float duration) {
    auto from = std::make_shared<float>();
    GameObject* p = &g;
    return Make(
        &g, duration, [p, from, axis] { *from = p->transform().ResolvedLocalPosition().*axis; },
        [p, from, axis, to](float t) {
            Vec3 l = p->transform().ResolvedLocalPosition();
            // Going from 2 to 10 at t = 0.25 gives 2 + 8 * 0.25 = 4.
            l.*axis = *from + (to - *from) * t;
            p->transform().SetLocalPosition(l);
        });
}
}  // namespace

TweenHandle DOLocalMoveX(GameObject& g, float x, float duration) { return LocalMoveAxis(g, &Vec3::x, x, duration); }
TweenHandle DOLocalMoveY(GameObject& g, float y, float duration) { return LocalMoveAxis(g, &Vec3::y, y, duration); }

TweenHandle DOAnchorPos(GameObject& g, Vec2 to, float duration) {
    auto from = std::make_shared<Vec2>();
    GameObject* p = &g;
    return Make(
        &g, duration, [p, from] { *from = p->transform().anchoredPosition; },
        [p, from, to](float t) { p->transform().anchoredPosition = *from + (to - *from) * t; });
}

TweenHandle DOScale(GameObject& g, Vec3 to, float duration) {
    auto from = std::make_shared<Vec3>();
    GameObject* p = &g;
    return Make(
        &g, duration, [p, from] { *from = p->transform().localScale; },
        [p, from, to](float t) { p->transform().localScale = Lerp(*from, to, t); });
}

TweenHandle DOScale(GameObject& g, float to, float duration) { return DOScale(g, Vec3{to, to, to}, duration); }

// Mixes the plain numbers and does not take the shorter way round: from 350 to 10 degrees it turns
// back through 340.
TweenHandle DORotate(GameObject& g, float degrees, float duration) {
    auto from = std::make_shared<float>();
    GameObject* p = &g;
    return Make(
        &g, duration, [p, from] { *from = p->transform().localRotation; },
        [p, from, degrees](float t) { p->transform().localRotation = *from + (degrees - *from) * t; });
}

// The start value is given by the caller, so there is no onStart. With a target, the setter stops
// being called once that target is gone.
TweenHandle DOValue(Object* target, float from, float to, float duration, std::function<void(float)> setter) {
    return Make(target, duration, nullptr,
                [from, to, setter = std::move(setter)](float t) { setter(from + (to - from) * t); });
}

int DOKill(const Object& target, bool complete) {
    return TweenManager::Of(EngineOf(&target)).KillTarget(target, complete);
}

namespace DOVirtual {
// The wait is the tween's duration, not its delay, and with no apply nothing is written meanwhile.
// Killing the handle cancels fn, while Kill(true) runs it at once.
TweenHandle DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale) {
    TweenHandle h = Make(nullptr, delay, nullptr, nullptr);
    h.SetEase(Ease::Linear).SetUpdate(ignoreTimeScale).OnComplete(std::move(fn));
    return h;
}
}  // namespace DOVirtual

}  // namespace grooble

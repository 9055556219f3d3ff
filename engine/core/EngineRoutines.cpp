// The engine's routine scheduler: starting, resuming, stopping routines and the awaiters that
// suspend them. Main thread only.
#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace grooble {

// ---------------------------------------------------------------- routines

Engine::RoutineEntry* Engine::FindRoutine(uint64_t id) const {
    for (auto& r : routines_)
        if (r->id == id) return r.get();
    return nullptr;
}

// Runs the routine up to its next suspension or its end. Entries are held by unique_ptr, so `e`
// stays valid when the routine starts others and routines_ reallocates. Saving and restoring
// runningRoutine_ lets one routine start another from inside its own step.
void Engine::ResumeRoutine(RoutineEntry* e) {
    RoutineEntry* outer = runningRoutine_;
    runningRoutine_ = e;
    e->running = true;
    // The old wait is cleared before the resume because the next awaiter writes its own during it;
    // clearing afterwards would lose that.
    e->handle.promise().wait = {};
    e->handle.resume();
    e->running = false;
    runningRoutine_ = outer;
    if (e->handle.done() || e->done) {
        // Set before destroy(), so a local's destructor that stops this routine again finds it
        // done and does not destroy the frame twice.
        e->done = true;
        e->handle.destroy();
        e->handle = {};
    }
}

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (owner.IsDestroyed() || !owner.live_) {
        // Release() handed the coroutine frame to this method, so a refused start has to destroy
        // it.
        h.destroy();
        return {};
    }
    // Must precede the first resume: the awaiters read the clock through this pointer.
    h.promise().engine = this;
    routines_.push_back(std::make_unique<RoutineEntry>(RoutineEntry{nextRoutineId_++, Ref<Component>(owner), h}));
    RoutineEntry* e = routines_.back().get();
    uint64_t id = e->id;
    ResumeRoutine(e);
    return {.id = id, .engine = id_};
}

// The child takes the running parent's owner and an entry of its own, so StopRoutinesOf reaches it
// too. Its first step runs here, nested in the parent's.
uint64_t Engine::StartChildRoutine(Routine::Handle child) {
    if (!runningRoutine_) {
        child.destroy();
        return 0;
    }
    Component* owner = runningRoutine_->owner.Get();
    if (!owner) {
        child.destroy();
        return 0;
    }
    child.promise().engine = this;
    routines_.push_back(std::make_unique<RoutineEntry>(RoutineEntry{nextRoutineId_++, Ref<Component>(owner), child}));
    RoutineEntry* e = routines_.back().get();
    uint64_t id = e->id;
    ResumeRoutine(e);
    return id;
}

bool Engine::RoutineDone(uint64_t id) const {
    RoutineEntry* e = FindRoutine(id);
    // RunRoutines erases finished entries, so an id that is no longer found counts as done.
    return !e || e->done;
}

namespace {
// A routine stopped from inside itself is destroyed once its resume returns.
void StopEntry(auto& e) {
    if (e.done) return;
    e.done = true;
    if (!e.running && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}
}  // namespace

void Engine::StopRoutine(RoutineHandle h) {
    if (h.engine != id_) return;
    if (RoutineEntry* e = FindRoutine(h.id)) StopEntry(*e);
}

void Engine::StopRoutinesOf(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner.handle() == owner.handle()) StopEntry(*r);
}

size_t Engine::RoutineCount() const {
    size_t n = 0;
    for (auto& r : routines_) n += !r->done;
    return n;
}

bool Engine::RoutineReady(const RoutineEntry& e) const {
    const RoutineWait& w = e.handle.promise().wait;
    switch (w.kind) {
        case WaitKind::None: return true;
        // Waiting 0.5 s from time 2.0 gives until = 2.5; the small tolerance keeps rounding from
        // costing an extra frame.
        case WaitKind::Seconds: return time_.time >= w.until - 1e-9;
        case WaitKind::SecondsRealtime: return time_.unscaledTime >= w.until - 1e-9;
        case WaitKind::NextFrame: return time_.frameCount > w.frame;
        case WaitKind::Until: return !w.predicate || w.predicate();
        case WaitKind::Child: return RoutineDone(w.childId);
    }
    return true;
}

void Engine::RunRoutines() {
    // Routines started during the pass have already run their first step, so the count is fixed
    // here and they wait for the next pass.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->done) continue;
        Component* owner = e->owner.Get();
        if (!owner || owner->IsDestroyed() || !owner->live_) {
            StopEntry(*e);
            continue;
        }
        if (RoutineReady(*e)) ResumeRoutine(e);
    }
    // Erased after the loop so that its indexes hold; a running entry stays because ResumeRoutine
    // still uses it.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->done && !r->running; }),
                    routines_.end());
}

// ---------------------------------------------------------------- awaiters

void Routine::promise_type::unhandled_exception() {
    // Rethrowing recovers the exception's type for the message. Nothing escapes to resume(), so a
    // failed routine ends like a finished one.
    try {
        throw;
    } catch (const std::exception& ex) {
        Log::Error(std::string("Routine failed: ") + ex.what());
    } catch (...) {
        Log::Error("Routine failed: unknown error");
    }
}

// The parent suspends even if the child finishes at once. The child's entry comes after the
// parent's, so a child that ends during a pass wakes its parent in the next.
void Routine::await_suspend(coro::coroutine_handle<promise_type> parent) {
    Handle child = Release();
    Engine* engine = parent.promise().engine;
    uint64_t id = engine ? engine->StartChildRoutine(child) : 0;
    parent.promise().wait.kind = WaitKind::Child;
    parent.promise().wait.childId = id;
}

namespace detail {
void FillSeconds(Routine::promise_type& p, double seconds, bool realtime) {
    RoutineWait& w = p.wait;
    const Time& t = p.engine->time();
    w.kind = realtime ? WaitKind::SecondsRealtime : WaitKind::Seconds;
    w.until = (realtime ? t.unscaledTime : t.time) + seconds;
}
void FillNextFrame(Routine::promise_type& p) {
    p.wait.kind = WaitKind::NextFrame;
    p.wait.frame = p.engine->time().frameCount;
}
}  // namespace detail

}  // namespace grooble

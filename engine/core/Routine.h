// Resumable routines as C++20 coroutines, owned by a component:
//   Routine Spawn() { co_await WaitForSeconds(0.2f); ... }
//   StartCoroutine(Spawn());
// A routine stops when its owner is disabled or destroyed, or through StopCoroutine.
// Resumed in the routine phase of the frame (after Update). Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/Coroutine.h"

namespace grooble {

class Engine;

// A started routine: its id within the engine that runs it, and that engine's id.
struct RoutineHandle {
    uint64_t id = 0;
    uint32_t engine = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, Seconds, SecondsRealtime, NextFrame, Until, Child };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;    // game or unscaled seconds
    uint64_t frame = 0;  // NextFrame: resume in a frame after this one
    std::function<bool()> predicate;
    uint64_t childId = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Engine* engine = nullptr;  // set by the engine that runs it, which owns this frame
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine inside another runs it as a child; the parent resumes once it ends.
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

namespace detail {
template <class Fill>
struct WaitAwaiter {
    Fill fill;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h) { fill(h.promise()); }
    void await_resume() const noexcept {}
};
// Clang before 17 (Emscripten's) has no deduction for aggregates without a guide.
template <class Fill>
WaitAwaiter(Fill) -> WaitAwaiter<Fill>;
void FillSeconds(Routine::promise_type& p, double seconds, bool realtime);
void FillNextFrame(Routine::promise_type& p);
}  // namespace detail

inline auto WaitForSeconds(double seconds) {
    return detail::WaitAwaiter{[seconds](Routine::promise_type& p) { detail::FillSeconds(p, seconds, false); }};
}
inline auto WaitForSecondsRealtime(double seconds) {
    return detail::WaitAwaiter{[seconds](Routine::promise_type& p) { detail::FillSeconds(p, seconds, true); }};
}
inline auto NextFrame() {
    return detail::WaitAwaiter{[](Routine::promise_type& p) { detail::FillNextFrame(p); }};
}
inline auto WaitUntil(std::function<bool()> predicate) {
    return detail::WaitAwaiter{[predicate = std::move(predicate)](Routine::promise_type& p) mutable {
        p.wait.kind = WaitKind::Until;
        p.wait.predicate = std::move(predicate);
    }};
}

}  // namespace grooble

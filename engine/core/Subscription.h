// A subscription as a value: what an event source hands out when a handler is added. Ending
// it (destroying it, Reset, or assigning another) removes the handler; a subscriber keeps it as
// a member, so the handler goes with its owner without any hand-written removal. Move-only;
// safe to outlive its source (ending it then does nothing). Main thread only.
#pragma once
#include <functional>
#include <utility>

namespace grooble {

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    // `end` removes the handler; the source makes it safe to call after the source is gone.
    explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
    ~Subscription() { Reset(); }
    Subscription(Subscription&& o) noexcept : end_(std::exchange(o.end_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            end_ = std::exchange(o.end_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void Reset() {
        if (auto end = std::exchange(end_, nullptr)) end();
    }
    bool active() const { return static_cast<bool>(end_); }

private:
    std::function<void()> end_;
};

}  // namespace grooble

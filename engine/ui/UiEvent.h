// A list of handlers called in the order they were added. Subscribers that live on objects
// take a Subscription from Listen: the handler ends with the token, and is never called once
// its owner is destroyed, even before the token is freed at the end of that frame. Handlers
// added with AddListener stay until removed by the id it returned (or, bound to an object and
// a member function, by naming the pair again). Invoking walks a copy, so handlers may add or
// remove handlers. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Subscription.h"

namespace grooble {

template <class... Args>
class UiEvent {
public:
    using Fn = std::function<void(Args...)>;

    UiEvent() = default;
    // A copy has the same handlers, but tokens keep to the original.
    UiEvent(const UiEvent& o) : state_(std::make_shared<State>(*o.state_)) {}
    UiEvent& operator=(const UiEvent& o) {
        if (this != &o) *state_ = *o.state_;
        return *this;
    }

    // `fn` is called while `owner` lives and the token is kept.
    Subscription Listen(const Object& owner, Fn fn) {
        const uint64_t id = Push(nullptr, {}, std::move(fn), Ref<const Object>(owner), true);
        return Subscription([weak = std::weak_ptr<State>(state_), id] {
            if (auto state = weak.lock()) Erase(*state, id);
        });
    }
    template <class T, class R, class... P>
    requires std::is_base_of_v<Object, T> Subscription Listen(T* target, R (T::*method)(P...)) {
        return Listen(*target, [target, method](Args... a) { (target->*method)(a...); });
    }

    uint64_t AddListener(Fn fn) { return Push(nullptr, {}, std::move(fn)); }
    template <class T, class R, class... P>
    uint64_t AddListener(T* target, R (T::*method)(P...)) {
        return Push(target, KeyOf(method), [target, method](Args... a) { (target->*method)(a...); });
    }
    // Removes one handler bound to this object and member function (the first added).
    template <class T, class R, class... P>
    bool RemoveListener(T* target, R (T::*method)(P...)) {
        auto key = KeyOf(method);
        auto& entries = state_->entries;
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->target == target && it->method == key) {
                entries.erase(it);
                return true;
            }
        return false;
    }
    bool RemoveListener(uint64_t id) { return Erase(*state_, id); }
    void RemoveAllListeners() { state_->entries.clear(); }
    size_t Count() const { return state_->entries.size(); }

    void Invoke(Args... args) const {
        std::vector<Entry> copy = state_->entries;
        for (const Entry& e : copy)
            if (!e.owned || e.owner) e.fn(args...);  // an owner destroyed meanwhile hears nothing
    }

private:
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Entry {
        uint64_t id;
        const void* target;
        MethodKey method;
        Fn fn;
        Ref<const Object> owner;
        bool owned = false;
    };
    struct State {
        std::vector<Entry> entries;
        uint64_t nextId = 0;
    };
    template <class M>
    static MethodKey KeyOf(M m) {
        static_assert(sizeof(M) <= sizeof(MethodKey));
        MethodKey k{};
        std::memcpy(k.data(), &m, sizeof(M));
        return k;
    }
    uint64_t Push(const void* target, MethodKey key, Fn fn, Ref<const Object> owner = {}, bool owned = false) {
        state_->entries.push_back({++state_->nextId, target, key, std::move(fn), owner, owned});
        return state_->nextId;
    }
    static bool Erase(State& state, uint64_t id) {
        for (auto it = state.entries.begin(); it != state.entries.end(); ++it)
            if (it->id == id) {
                state.entries.erase(it);
                return true;
            }
        return false;
    }
    // Shared with the tokens (weakly), so a token ends nothing once this event is gone.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace grooble

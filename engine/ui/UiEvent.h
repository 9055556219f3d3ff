// A list of handlers called in the order they were added. A handler bound to an object and a
// member function is equal to another bound to the same pair, so it can be removed by naming
// them again; a free handler is removed by the id AddListener returned. Invoking walks a copy,
// so handlers may add or remove handlers. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace grooble {

template <class... Args>
class UiEvent {
public:
    using Fn = std::function<void(Args...)>;

    uint64_t AddListener(Fn fn) { return Push(nullptr, {}, std::move(fn)); }
    template <class T, class R, class... P>
    uint64_t AddListener(T* target, R (T::*method)(P...)) {
        return Push(target, KeyOf(method), [target, method](Args... a) { (target->*method)(a...); });
    }
    // Removes one handler bound to this object and member function (the first added).
    template <class T, class R, class... P>
    bool RemoveListener(T* target, R (T::*method)(P...)) {
        auto key = KeyOf(method);
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->target == target && it->method == key) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    bool RemoveListener(uint64_t id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->id == id) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    void RemoveAllListeners() { entries_.clear(); }
    size_t Count() const { return entries_.size(); }

    void Invoke(Args... args) const {
        std::vector<Entry> copy = entries_;
        for (const Entry& e : copy) e.fn(args...);
    }

private:
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Entry {
        uint64_t id;
        const void* target;
        MethodKey method;
        Fn fn;
    };
    template <class M>
    static MethodKey KeyOf(M m) {
        static_assert(sizeof(M) <= sizeof(MethodKey));
        MethodKey k{};
        std::memcpy(k.data(), &m, sizeof(M));
        return k;
    }
    uint64_t Push(const void* target, MethodKey key, Fn fn) {
        entries_.push_back({++nextId_, target, key, std::move(fn)});
        return nextId_;
    }
    std::vector<Entry> entries_;
    uint64_t nextId_ = 0;
};

}  // namespace grooble

// A bus callback: one target object and one of its member functions, taking the untyped
// payload. Two values are equal when target and function are the same, so a component can
// build the value anew to remove itself. Trivially copyable, so a notification can iterate a
// copy of the set without allocating. Main thread only.
#pragma once
#include <any>
#include <array>
#include <cstring>

namespace grooble {

// The payload of a notification: a text, an integer, a record, or nothing (empty).
using ObserverData = std::any;

class CallBackObserver {
public:
    template <class T>
    CallBackObserver(T* target, void (T::*function)(const ObserverData&)) : target_(target), invoke_(&Invoke<T>) {
        static_assert(sizeof(function) <= sizeof(functionBytes_));
        std::memcpy(functionBytes_.data(), &function, sizeof(function));
    }

    void operator()(const ObserverData& data) const { invoke_(target_, functionBytes_.data(), data); }
    // The trampoline is one per target type, so it stands for the type in the comparison.
    bool operator==(const CallBackObserver& o) const {
        return target_ == o.target_ && invoke_ == o.invoke_ && functionBytes_ == o.functionBytes_;
    }

private:
    using Trampoline = void (*)(void*, const unsigned char*, const ObserverData&);
    template <class T>
    static void Invoke(void* target, const unsigned char* bytes, const ObserverData& data) {
        void (T::*function)(const ObserverData&);
        std::memcpy(&function, bytes, sizeof(function));
        (static_cast<T*>(target)->*function)(data);
    }

    void* target_;
    Trampoline invoke_;
    std::array<unsigned char, 2 * sizeof(void*)> functionBytes_{};
};

}  // namespace grooble

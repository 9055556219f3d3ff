// A bus callback: one target object and one of its member functions, taking the untyped
// payload. Two values are equal when target and function are the same, so a component can
// build the value anew to remove itself. Main thread only.
#pragma once
#include <any>
#include <array>
#include <cstring>
#include <functional>
#include <typeindex>

namespace grooble {

// The payload of a notification: a text, an integer, a record, or nothing (empty).
using ObserverData = std::any;

class CallBackObserver {
public:
    template <class T>
    CallBackObserver(T* target, void (T::*function)(const ObserverData&))
        : target_(target), type_(typeid(T)), call_([target, function](const ObserverData& d) { (target->*function)(d); }) {
        static_assert(sizeof(function) <= sizeof(functionBytes_));
        std::memcpy(functionBytes_.data(), &function, sizeof(function));
    }

    void operator()(const ObserverData& data) const { call_(data); }
    bool operator==(const CallBackObserver& o) const {
        return target_ == o.target_ && type_ == o.type_ && functionBytes_ == o.functionBytes_;
    }

private:
    const void* target_;
    std::type_index type_;
    std::array<unsigned char, 2 * sizeof(void*)> functionBytes_{};
    std::function<void(const ObserverData&)> call_;
};

}  // namespace grooble

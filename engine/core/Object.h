// Base of scene objects and components: a generation-checked handle so that weak
// references (Ref<T>) read as empty once the object is gone. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace grooble {

struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const ObjectHandle&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle handle() const { return handle_; }
    // True from the moment Destroy is called; the object stops receiving calls at once.
    bool IsDestroyed() const { return destroyed_; }

    static Object* Resolve(ObjectHandle h);

protected:
    friend class Engine;
    bool destroyed_ = false;

private:
    ObjectHandle handle_;
};

// Weak handle. Reads as empty once its target has been destroyed (end of the frame of Destroy).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? p->handle() : ObjectHandle{}) {}
    Ref(T& r) : h_(r.handle()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(o.Get()) {}

    T* Get() const { return static_cast<T*>(Object::Resolve(h_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Alive and not marked for destruction.
    bool IsAlive() const {
        T* p = Get();
        return p && !p->IsDestroyed();
    }
    void Reset() { h_ = {}; }
    ObjectHandle handle() const { return h_; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }

private:
    ObjectHandle h_;
};

}  // namespace grooble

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

// Weak handle with one meaning: it reads as empty from the moment its target's Destroy is
// called (the target stops receiving calls then), not only once it is freed at the end of
// the frame. The engine, which still has work to do on objects marked for destruction, keeps
// their ObjectHandle instead.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? p->handle() : ObjectHandle{}) {}
    Ref(T& r) : h_(r.handle()) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.Get()) {}

    T* Get() const {
        T* p = static_cast<T*>(Object::Resolve(h_));
        return p && !p->IsDestroyed() ? p : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }  // the same as bool(ref)
    void Reset() { h_ = {}; }
    ObjectHandle handle() const { return h_; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }

private:
    ObjectHandle h_;
};

}  // namespace grooble

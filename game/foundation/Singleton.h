// The lazily created plain singleton. Instances live per engine, so every test starts clean;
// without an engine a process-wide instance is used.
#pragma once
#include "engine/core/Engine.h"

namespace Tarvix::DesignPattern {

template <class T>
class Singleton {
public:
    static T& Instance() {
        if (auto* e = grooble::Engine::Current()) return e->Singleton<T>();
        static T instance;
        return instance;
    }
};

}  // namespace Tarvix::DesignPattern

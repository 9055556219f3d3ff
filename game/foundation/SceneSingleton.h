// The accessor of the one live scene component of a service type: finds it on first use,
// caches it, and looks again once the cached one is destroyed. Logs "<Type> == null" when
// there is none. Main thread only.
#pragma once
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/foundation/TypeName.h"

namespace DesignPattern {

template <class T>
class SceneSingleton {
public:
    static T* Instance() {
        grooble::Engine* e = grooble::Engine::Current();
        if (!e) return nullptr;
        Cache& cache = e->Singleton<Cache>();
        if (!cache.instance.IsAlive()) cache.instance = grooble::Ref<T>(e->FindObjectOfType<T>());
        if (!cache.instance.IsAlive()) {
            grooble::Log::Error(grooble::TypeName<T>() + " == null");
            return nullptr;
        }
        return cache.instance.Get();
    }

private:
    struct Cache {
        grooble::Ref<T> instance;
    };
};

}  // namespace DesignPattern

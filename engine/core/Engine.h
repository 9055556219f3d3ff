// The engine: owns the scenes and their objects, runs the lifecycle in the frame order
//   fixed steps -> input -> Update -> routines -> tweens -> LateUpdate -> destroys -> render,
// keeps game time, templates, subsystems and the per-engine singletons. One Engine per game
// or test; several may be alive at once. Engine::Current() is the one that last started, ran a
// frame or built a scene, and never a destroyed one; handles (tweens, routines) carry their own
// engine and never need it. Main thread only.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

namespace grooble {

struct ObjectDesc {
    std::string name = "GameObject";
    GameObject* parent = nullptr;
    bool active = true;
    bool rect = false;  // UI object; also implied by a rect parent
};

enum class FramePhase { Input, Tweens, Render };

struct EngineConfig {
    uint64_t seed = 1;
    int screenWidth = 1920;
    int screenHeight = 1080;
    double wallClockStart = -1;  // seconds since 1970; negative = the system clock now
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the free helpers (CreateObject, DelayedCall) use; null when none is alive.
    static Engine* Current();
    // The live engine with this id, or null: ids are never reused, so a handle that outlived
    // its engine finds nothing.
    static Engine* Find(uint32_t id);
    uint32_t id() const { return id_; }
    void MakeCurrent();

    // ---- objects
    GameObject& CreateObject(ObjectDesc desc);
    GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);
    GameObject* Instantiate(std::string_view pathOrName, GameObject* parent = nullptr);
    // Deferred to the end of the frame; the object stops receiving calls at once.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject& object);

    // ---- templates and scenes
    void RegisterTemplate(Template tmpl);
    const Template* FindTemplate(std::string_view pathOrName) const;
    void RegisterScene(std::string name, SceneBuilder builder);
    // Loads synchronously (replaces the active scene now).
    void LoadScene(std::string_view name);
    AsyncOperation& LoadSceneAsync(std::string_view name);
    // From a scene builder: more of the scene, built after what the builder made is awake. An
    // async load runs one step a frame and is done after the last; a sync load runs them now.
    void AddSceneStep(SceneBuilder step);
    // Steps of the active scene not yet built.
    size_t PendingSceneSteps() const { return sceneSteps_.size(); }
    Scene* activeScene() const { return active_; }
    std::vector<Scene*> loadedScenes() const;
    std::vector<GameObject*> RootObjects() const;

    // Live component of type T on an active object, first in creation order.
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_)
            if (c && !c->IsDestroyed() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && !c->IsDestroyed() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // Object by path from a scene root ("Canvas/Stage/Slot_0"); '*' matches any one name.
    GameObject* FindByPath(std::string_view path, bool includeInactive = false) const;

    // ---- time and frames
    const Time& time() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale; }
    // Negative or non-finite delays read as none.
    void SetPictureDelay(double seconds) { time_.pictureDelay = seconds > 0 && seconds < 1e6 ? seconds : 0; }
    // Runs one frame that lasts unscaledDelta seconds (clamped to 1/3 s).
    void Frame(double unscaledDelta);
    // Runs frames of `frameDelta` until `seconds` have passed.
    void Advance(double seconds, double frameDelta = 1.0 / 64.0);
    void SetRenderFrameInterval(int interval) { renderFrameInterval_ = interval < 1 ? 1 : interval; }
    int renderFrameInterval() const { return renderFrameInterval_; }
    bool WillThisFrameRender() const { return time_.frameCount % static_cast<uint64_t>(renderFrameInterval_) == 0; }
    // Runs `hook` in `phase` of every frame, after the hooks added before it; `name` says whose
    // it is (PhaseHooks lists them, so the order can be checked).
    void AddPhaseHook(FramePhase phase, std::string name, std::function<void()> hook);
    std::vector<std::string> PhaseHooks(FramePhase phase) const;

    // ---- input, screen, focus
    void QueuePointer(const PointerEvent& e) { pointerQueue_.push_back(e); }
    std::vector<PointerEvent> TakePointerEvents();
    void QueueKey(KeyEvent e) { keyQueue_.push_back(std::move(e)); }
    std::vector<KeyEvent> TakeKeyEvents();
    Screen& screen() { return screen_; }
    void SetApplicationFocus(bool hasFocus);
    bool hasFocus() const { return hasFocus_; }
    Random& random() { return random_; }

    // ---- subsystems (module services: audio, renderer, prefs, assets ...) and singletons
    template <class T>
    T& AddSubsystem(std::unique_ptr<T> s) {
        T& ref = *s;
        subsystems_[std::type_index(typeid(T))] =
            Holder{std::shared_ptr<void>(s.release(), [](void* p) { delete static_cast<T*>(p); })};
        subsystemOrder_.push_back(std::type_index(typeid(T)));
        return ref;
    }
    template <class T>
    T* GetSubsystem() const {
        auto it = subsystems_.find(std::type_index(typeid(T)));
        return it == subsystems_.end() ? nullptr : static_cast<T*>(it->second.p.get());
    }
    // The subsystem, which the engine's setup made; a missing one is a programmer error that
    // stops the program with its name (every build, not only debug).
    template <class T>
    T& RequireSubsystem(const char* name) const {
        if (T* s = GetSubsystem<T>()) return *s;
        MissingSubsystem(name);
    }
    // A plain per-engine object created on first use.
    template <class T>
    T& Singleton() {
        auto key = std::type_index(typeid(T));
        auto it = singletons_.find(key);
        if (it == singletons_.end())
            it = singletons_
                     .emplace(key, Holder{std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); })})
                     .first;
        return *static_cast<T*>(it->second.p.get());
    }

    // ---- routines (used by Component)
    // Handles of another engine are ignored (their ids may repeat here).
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    // Starts a child routine for the routine being resumed now; returns its id.
    uint64_t StartChildRoutine(Routine::Handle child);
    bool RoutineDone(uint64_t id) const;
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component& owner);
    size_t RoutineCount() const;

    // Lifecycle internals used by GameObject and Component.
    void OnComponentAdded(Component& c);
    // The one way a component comes alive: Awake once, then OnEnable if it is enabled and its
    // object active; and the one way back: OnDisable, its routines stopped.
    void AwakeAndEnable(Component& c);
    void Disable(Component& c);
    void OnActiveChanged(GameObject& root);
    bool building() const { return buildDepth_ > 0; }

private:
    struct Holder {
        std::shared_ptr<void> p;  // type-erased owner; only this map holds it
    };
    struct PhaseHook {
        std::string name;
        std::function<void()> run;
    };
    [[noreturn]] static void MissingSubsystem(const char* name);
    struct RoutineEntry {
        uint64_t id;
        Ref<Component> owner;
        Routine::Handle handle;
        bool done = false;
        bool running = false;
    };

    void RunStarts();
    void RunFixedStep();
    void RunRoutines();
    bool RoutineReady(const RoutineEntry& e) const;
    void ResumeRoutine(RoutineEntry* e);
    void ActivateSelf(GameObject& g);
    RoutineEntry* FindRoutine(uint64_t id) const;
    void FlushDestroys();
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* c);
    void MarkDestroyed(GameObject& g);
    void Activate(GameObject& g);  // Awake/OnEnable down the tree where active
    void Deactivate(GameObject& g, bool destroying);
    void EndBuild();
    void RunSceneStep();
    void CompleteSteppingLoad();
    void RefreshActive(GameObject& g, bool parentActive);
    void UnloadScene(Scene& scene);
    void ActivateScene(const std::string& name);
    void CompactComponents();

    EngineConfig config_;
    uint32_t id_ = 0;
    Time time_;
    // Parts of a frame (in 48 kHz frames, |carry| <= 0.5) not yet counted into time_, so
    // deltas that are not whole frames still add up without drift.
    double timeCarry_ = 0, unscaledTimeCarry_ = 0;
    Screen screen_;
    Random random_;
    bool hasFocus_ = true;
    int renderFrameInterval_ = 1;
    int buildDepth_ = 0;
    uint64_t nextRoutineId_ = 1;

    std::vector<std::unique_ptr<Scene>> scenes_;  // [0] is the scene of objects that survive loads
    Scene* active_ = nullptr;
    std::map<std::string, SceneBuilder, std::less<>> sceneBuilders_;
    std::vector<std::unique_ptr<Template>> templates_;  // stable addresses for FindTemplate
    struct PendingLoad {
        std::string scene;
        AsyncOperation* op;
        uint64_t requestedFrame;
    };
    std::vector<PendingLoad> pendingLoads_;
    std::deque<SceneBuilder> sceneSteps_;
    AsyncOperation* steppingLoad_ = nullptr;  // done once sceneSteps_ is empty
    std::vector<std::unique_ptr<AsyncOperation>> operations_;

    std::vector<Component*> components_;  // creation order; null after destruction
    // Handles, not Refs: these are marked for destruction, which a Ref reads as gone.
    std::vector<ObjectHandle> destroyQueue_;
    std::vector<ObjectHandle> destroyComponentQueue_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    RoutineEntry* runningRoutine_ = nullptr;
    std::vector<Ref<GameObject>> buildCreated_;
    std::vector<std::string> pendingSyncLoads_;
    bool inFrame_ = false;
    std::deque<PointerEvent> pointerQueue_;
    std::vector<KeyEvent> keyQueue_;
    std::map<FramePhase, std::vector<PhaseHook>> hooks_;
    std::map<std::type_index, Holder> subsystems_;
    std::vector<std::type_index> subsystemOrder_;
    std::map<std::type_index, Holder> singletons_;
};

// Builder-style helper that reads like the tree it makes; uses Engine::Current().
GameObject& CreateObject(ObjectDesc desc);

}  // namespace grooble

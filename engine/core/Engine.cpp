/*
 * Drives the life of objects, components and scenes, one frame at a time. New components enter
 * components_ in creation order, and the frame loops walk that list by index, skipping entries
 * that are null, not live or marked destroyed. Builders run with callbacks held back, and EndBuild
 * then wakes what they made, so Awake sees a finished tree. Destruction has two stages: Destroy
 * marks and queues, and FlushDestroys frees after LateUpdate. The inFrame_ flag tells whether
 * component callbacks may be on the stack; while it is set, synchronous loads are queued and
 * components_ is not compacted.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <utility>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "engine/core/Log.h"

namespace grooble {
namespace {
// The live engines in creation order and the current one (always one of them, or null).
struct EngineRegistry {
    std::vector<Engine*> live;
    Engine* current = nullptr;
    uint32_t nextId = 1;  // never reused, so a stale engine id finds nothing
};
// Built on first use, so an engine constructed during static initialization still finds it.
EngineRegistry& Engines() {
    static EngineRegistry r;
    return r;
}

// Makes `engine` current for a builder's free CreateObject calls, then gives the place back.
struct CurrentScope {
    Engine* saved;
    explicit CurrentScope(Engine& engine) : saved(Engine::Current()) { engine.MakeCurrent(); }
    ~CurrentScope() {
        if (saved && Engine::Find(saved->id()) == saved) saved->MakeCurrent();
    }
};

// Counts nesting instead of setting a flag: an Instantiate inside a scene builder leaves
// building() true when it returns, so only the outermost build runs EndBuild.
struct BuildScope {
    int& depth;
    explicit BuildScope(int& d) : depth(d) { ++depth; }
    ~BuildScope() { --depth; }
};
}  // namespace

Engine::Engine(EngineConfig config) : config_(config), random_(config.seed) {
    time_.wallClockStart =
        config.wallClockStart >= 0
            ? config.wallClockStart
            : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    screen_.width = config.screenWidth;
    screen_.height = config.screenHeight;
    EngineRegistry& r = Engines();
    id_ = r.nextId++;
    r.live.push_back(this);
    r.current = this;
    // This scene must stay at index 0: DontDestroyOnLoad moves roots into scenes_[0], and
    // ActivateScene removes the old scene by searching from index 1.
    auto survivors = std::make_unique<Scene>("DontDestroyOnLoad");
    survivors->loaded_ = true;
    scenes_.push_back(std::move(survivors));
    auto initial = std::make_unique<Scene>("Untitled");
    initial->loaded_ = true;
    active_ = initial.get();
    scenes_.push_back(std::move(initial));
}

Engine::~Engine() {
    EngineRegistry& registry = Engines();
    Engine* saved = registry.current;
    registry.current = this;  // OnDestroy and the singletons' destructors reach this engine
    // Scenes go first, while routines, hooks, singletons and subsystems still exist for OnDestroy
    // to use. Subsystems go last, in the reverse of the order they were added, so a later one can
    // still reach an earlier one while it is torn down.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) UnloadScene(**it);
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    hooks_.clear();
    singletons_.clear();
    for (auto it = subsystemOrder_.rbegin(); it != subsystemOrder_.rend(); ++it) subsystems_.erase(*it);
    auto& live = registry.live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    const bool savedAlive = std::find(live.begin(), live.end(), saved) != live.end();
    // Puts back the engine that was current before. If that was this one, it has just left the
    // list, so the newest live engine takes over, or null when none is left.
    registry.current = savedAlive ? saved : live.empty() ? nullptr : live.back();
}

Engine* Engine::Current() { return Engines().current; }

Engine* Engine::Find(uint32_t id) {
    for (Engine* e : Engines().live)
        if (e->id_ == id) return e;
    return nullptr;
}

void Engine::MakeCurrent() { Engines().current = this; }

GameObject& CreateObject(ObjectDesc desc) { return Engine::Current()->CreateObject(std::move(desc)); }

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(ObjectDesc desc) {
    auto obj = std::make_unique<GameObject>(*this, std::move(desc.name));
    GameObject& g = *obj;
    g.activeSelf_ = desc.active;
    g.transform_.isRect = desc.rect || (desc.parent && desc.parent->transform().isRect);
    g.parent_ = desc.parent;
    // Worked out before any component is added, because OnComponentAdded reads it to decide
    // whether to call Awake at once.
    g.activeInHierarchy_ = (desc.parent ? desc.parent->activeInHierarchy_ : true) && desc.active;
    // The parent's children_ or the active scene's roots_ takes ownership here. The object itself
    // stays at the same heap address, so g remains valid after the move.
    if (desc.parent) {
        desc.parent->children_.push_back(std::move(obj));
    } else {
        g.scene_ = active_;
        active_->roots_.push_back(std::move(obj));
    }
    if (building()) buildCreated_.push_back(Ref<GameObject>(g));
    return g;
}

// Registers a component and wakes it at once if its object is active, unless a build is running.
// The stored index lets destruction clear the slot without a search, and createdFrame_ holds Start
// back until a later frame.
void Engine::OnComponentAdded(Component& c) {
    c.createdFrame_ = time_.frameCount;
    c.registryIndex_ = components_.size();
    components_.push_back(&c);
    if (building()) {
        buildCreated_.push_back(Ref<GameObject>(c.gameObject()));
        return;
    }
    if (c.gameObject().activeInHierarchy()) AwakeAndEnable(c);
}

// Safe to repeat, since awoken_ and live_ record what has been done. Both are set before their
// callback runs, so a callback that leads back here does not get a second call. Awake runs even
// for a disabled component; OnEnable waits until it is enabled.
void Engine::AwakeAndEnable(Component& c) {
    if (c.IsDestroyed() || !c.gameObject().activeInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have disabled, deactivated or destroyed it.
    if (c.enabled_ && !c.live_ && !c.IsDestroyed() && c.gameObject().activeInHierarchy()) {
        c.live_ = true;
        c.OnEnable();
    }
}

void Engine::Disable(Component& c) {
    if (!c.live_) return;
    // Cleared before the callback, so an OnDisable that disables the component again returns at
    // the check above.
    c.live_ = false;
    StopRoutinesOf(c);
    c.OnDisable();
}

void Engine::ActivateSelf(GameObject& g) {
    // Callbacks may add components or deactivate the object, so the size is read again and the
    // state checked on each turn; an iterator would not survive the list growing.
    for (size_t i = 0; i < g.components_.size(); ++i) {
        if (!g.activeInHierarchy_ || g.IsDestroyed()) return;
        AwakeAndEnable(*g.components_[i]);
    }
}

void Engine::Activate(GameObject& g) {
    if (!g.activeInHierarchy_ || g.IsDestroyed()) return;
    ActivateSelf(g);
    for (size_t i = 0; i < g.children_.size(); ++i) Activate(*g.children_[i]);
}

// Relies on activeInHierarchy_ still holding the old value, because a branch that was already
// inactive is skipped. When destroying, inactive branches are visited too.
void Engine::Deactivate(GameObject& g, bool destroying) {
    if (!g.activeInHierarchy_ && !destroying) return;
    for (size_t i = 0; i < g.components_.size(); ++i) Disable(*g.components_[i]);
    for (size_t i = 0; i < g.children_.size(); ++i) Deactivate(*g.children_[i], destroying);
}

void Engine::RefreshActive(GameObject& g, bool parentActive) {
    g.activeInHierarchy_ = parentActive && g.activeSelf_;
    for (auto& c : g.children_) RefreshActive(*c, g.activeInHierarchy_);
}

// The order differs by direction. Going active, the flags are refreshed first, since Activate
// skips objects not flagged active. Going inactive, OnDisable runs first, since Deactivate would
// skip objects whose flags were already cleared. During a build only the flags change, and
// EndBuild reads them later.
void Engine::OnActiveChanged(GameObject& g) {
    bool parentActive = g.parent_ ? g.parent_->activeInHierarchy_ : true;
    bool now = parentActive && g.activeSelf_;
    if (now) {
        RefreshActive(g, parentActive);
        if (!building()) Activate(g);
    } else {
        if (!building()) Deactivate(g, false);
        RefreshActive(g, parentActive);
    }
}

// Wakes what the build made, in creation order. An object is listed once for itself and once for
// each component, so one with two components appears three times; the repeats do nothing because
// AwakeAndEnable checks its flags. The list is moved out first because Awake may call Instantiate,
// which fills buildCreated_ and runs EndBuild again.
void Engine::EndBuild() {
    auto created = std::move(buildCreated_);
    buildCreated_.clear();
    for (auto& ref : created)
        if (GameObject* g = ref.Get(); g && g->activeInHierarchy_) ActivateSelf(*g);
}

GameObject* Engine::Instantiate(const Template& tmpl, GameObject* parent) {
    GameObject* root = nullptr;
    {
        CurrentScope current(*this);
        BuildScope scope(buildDepth_);
        root = &tmpl.build(*this, parent);
        // Renamed while callbacks are still held back, so Awake already sees the clone's name.
        root->SetName(tmpl.name + "(Clone)");
    }
    if (!building()) EndBuild();
    return root;
}

GameObject* Engine::Instantiate(std::string_view pathOrName, GameObject* parent) {
    const Template* t = FindTemplate(pathOrName);
    if (!t) {
        Log::Error("Template not found: " + std::string(pathOrName));
        return nullptr;
    }
    return Instantiate(*t, parent);
}

// Marks the whole subtree, so the frame loops and object searches skip it at once although its
// memory stays until the flush.
void Engine::MarkDestroyed(GameObject& g) {
    g.destroyed_ = true;
    for (auto& c : g.components_) c->destroyed_ = true;
    for (auto& ch : g.children_) MarkDestroyed(*ch);
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    MarkDestroyed(*object);
    // Only the top object is queued, since DestroyNow takes the subtree with it. The check above
    // keeps a second Destroy, or one on a marked child, from queueing again.
    destroyQueue_.push_back(object->handle());
}

void Engine::Destroy(Component* component) {
    if (!component || component->IsDestroyed()) return;
    component->destroyed_ = true;
    destroyComponentQueue_.push_back(component->handle());
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    // A scene owns only root objects, so the whole tree containing the object moves, not just the
    // object.
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    if (root->dontDestroyOnLoad_) return;
    root->dontDestroyOnLoad_ = true;
    Scene* from = root->scene_;
    Scene* to = scenes_[0].get();
    if (from == to) return;
    auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [&](auto& p) { return p.get() == root; });
    if (it == from->roots_.end()) return;
    to->roots_.push_back(std::move(*it));
    from->roots_.erase(it);
    root->scene_ = to;
}

namespace {
void CollectComponents(GameObject& g, std::vector<Component*>& out) {
    for (auto& c : g.components()) out.push_back(c.get());
    for (auto& ch : g.children()) CollectComponents(*ch, out);
}
}  // namespace

// Destroys a subtree at once, in steps over the whole tree: mark, disable, OnDestroy, stop
// routines, clear registry slots, free. OnDestroy can therefore still reach siblings and children
// in memory. The mark is repeated because UnloadScene comes here without going through Destroy.
void Engine::DestroyNow(GameObject* g) {
    MarkDestroyed(*g);
    Deactivate(*g, true);
    std::vector<Component*> comps;
    CollectComponents(*g, comps);
    for (Component* c : comps) {
        // OnDestroy pairs with Awake: a component that was not woken gets neither, and clearing
        // the flag prevents a second call.
        if (c->awoken_) {
            c->awoken_ = false;
            c->OnDestroy();
        }
    }
    // Stops them again after Disable did, because OnDisable or OnDestroy may have started new
    // ones.
    for (Component* c : comps) StopRoutinesOf(*c);
    // Re-collect: OnDestroy may have added components; all of them go now.
    comps.clear();
    CollectComponents(*g, comps);
    // Slots are set to null, not erased, so the registry indexes of the other components and the
    // positions of running loops stay right.
    for (Component* c : comps)
        if (c->registryIndex_ < components_.size() && components_[c->registryIndex_] == c)
            components_[c->registryIndex_] = nullptr;
    auto& list = g->parent_ ? g->parent_->children_ : g->scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == g; });
    if (it != list.end()) {
        // Moved out so that the destructors run after the list has dropped the entry, not while it
        // is being erased.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        list.erase(it);
    }
}

// The same sequence as DestroyNow for a single component, which leaves its object and the other
// components in place.
void Engine::DestroyComponentNow(Component* c) {
    Disable(*c);
    if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
    }
    StopRoutinesOf(*c);
    if (c->registryIndex_ < components_.size() && components_[c->registryIndex_] == c)
        components_[c->registryIndex_] = nullptr;
    auto& list = c->owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
    }
}

void Engine::FlushDestroys() {
    // Repeats until both queues are empty, because OnDestroy may destroy more. Each queue is moved
    // out before it is walked, so such additions do not disturb the loop. A component queued along
    // with its object is freed in the object pass, and its handle then no longer resolves.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (ObjectHandle h : objects)
            if (auto* g = static_cast<GameObject*>(Object::Resolve(h))) DestroyNow(g);
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (ObjectHandle h : comps)
            if (auto* c = static_cast<Component*>(Object::Resolve(h))) DestroyComponentNow(c);
    }
    CompactComponents();
}

// Drops null slots once at least half are null, keeping creation order. With 10 slots, 6 live ones
// give 12 > 10 and nothing happens; 5 give 10 and the list is rebuilt. It must not run inside a
// frame, where loops hold indexes into the list.
void Engine::CompactComponents() {
    if (inFrame_) return;
    size_t live = 0;
    for (Component* c : components_) live += c != nullptr;
    if (live * 2 > components_.size()) return;
    std::vector<Component*> next;
    next.reserve(live);
    for (Component* c : components_)
        if (c) {
            c->registryIndex_ = next.size();
            next.push_back(c);
        }
    components_ = std::move(next);
}

// ---------------------------------------------------------------- templates and scenes

void Engine::RegisterTemplate(Template tmpl) {
    // A template with the same path and name is overwritten in place, so pointers handed out by
    // FindTemplate stay valid and see the new content.
    for (auto& t : templates_)
        if (t->path == tmpl.path && t->name == tmpl.name) {
            *t = std::move(tmpl);
            return;
        }
    templates_.push_back(std::make_unique<Template>(std::move(tmpl)));
}

const Template* Engine::FindTemplate(std::string_view pathOrName) const {
    // A path match on any template wins over a name match; among equal names the one registered
    // first is returned.
    for (auto& t : templates_)
        if (t->path == pathOrName) return t.get();
    for (auto& t : templates_)
        if (t->name == pathOrName) return t.get();
    return nullptr;
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    sceneBuilders_[std::move(name)] = std::move(builder);
}

// Takes the last root each time until none is left, so roots that OnDestroy adds to this scene go
// as well.
void Engine::UnloadScene(Scene& scene) {
    while (!scene.roots_.empty()) DestroyNow(scene.roots_.back().get());
    scene.loaded_ = false;
}

// Unloads the old scene completely before building the new one. An unknown name is logged and
// leaves the active scene alone. active_ must point to the new scene before the builder runs,
// because CreateObject files parentless objects there.
void Engine::ActivateScene(const std::string& name) {
    auto it = sceneBuilders_.find(name);
    if (it == sceneBuilders_.end()) {
        Log::Error("Scene not found: " + name);
        return;
    }
    // Replace the active scene; survivors stay in scenes_[0].
    Scene* old = active_;
    UnloadScene(*old);
    scenes_.erase(std::remove_if(scenes_.begin() + 1, scenes_.end(), [&](auto& s) { return s.get() == old; }),
                  scenes_.end());
    auto scene = std::make_unique<Scene>(name);
    scene->loaded_ = true;
    active_ = scene.get();
    scenes_.push_back(std::move(scene));
    // Steps left of the scene replaced go with it; its load counts as done.
    sceneSteps_.clear();
    CompleteSteppingLoad();
    {
        CurrentScope current(*this);
        BuildScope scope(buildDepth_);
        it->second(*this);
    }
    if (!building()) EndBuild();
}

void Engine::AddSceneStep(SceneBuilder step) { sceneSteps_.push_back(std::move(step)); }

void Engine::RunSceneStep() {
    // Taken off the queue before it runs: a step may itself load a scene, which clears the queue.
    SceneBuilder step = std::move(sceneSteps_.front());
    sceneSteps_.pop_front();
    {
        CurrentScope current(*this);
        BuildScope scope(buildDepth_);
        step(*this);
    }
    if (!building()) EndBuild();
}

void Engine::CompleteSteppingLoad() {
    // Detached before the callback, so a completed handler that loads another scene cannot
    // complete this operation twice.
    AsyncOperation* op = std::exchange(steppingLoad_, nullptr);
    if (!op) return;
    op->progress = 1;
    op->isDone = true;
    if (op->completed) op->completed();
}

void Engine::LoadScene(std::string_view name) {
    // During a frame the load waits until after the destroy flush, since replacing the scene now
    // could free the component that asked for it.
    if (inFrame_) {
        pendingSyncLoads_.emplace_back(name);
        return;
    }
    ActivateScene(std::string(name));
    while (!sceneSteps_.empty()) RunSceneStep();
}

AsyncOperation& Engine::LoadSceneAsync(std::string_view name) {
    operations_.push_back(std::make_unique<AsyncOperation>());
    AsyncOperation* op = operations_.back().get();
    pendingLoads_.push_back({std::string(name), op, time_.frameCount});
    return *op;
}

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->loaded_) out.push_back(s.get());
    return out;
}

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& s : scenes_)
        for (auto& r : s->roots_) out.push_back(r.get());
    return out;
}

namespace {
GameObject* MatchPath(GameObject& g, std::string_view rest, bool includeInactive) {
    if (g.IsDestroyed() || (!includeInactive && !g.activeInHierarchy())) return nullptr;
    if (rest.empty()) return &g;
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    for (auto& c : g.children())
        if (part == "*" || c->name() == part)
            if (GameObject* hit = MatchPath(*c, tail, includeInactive)) return hit;
    return nullptr;
}
}  // namespace

GameObject* Engine::FindByPath(std::string_view path, bool includeInactive) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // The active scene is searched first, then the others in list order, so its objects win over
    // survivors with the same path.
    std::vector<Scene*> order{active_};
    for (auto& s : scenes_)
        if (s.get() != active_) order.push_back(s.get());
    for (Scene* s : order)
        for (auto& r : s->roots_)
            if (first == "*" || r->name() == first)
                if (GameObject* hit = MatchPath(*r, tail, includeInactive)) return hit;
    return nullptr;
}

// ---------------------------------------------------------------- frames

void Engine::AddPhaseHook(FramePhase phase, std::string name, std::function<void()> hook) {
    hooks_[phase].push_back({std::move(name), std::move(hook)});
}

std::vector<std::string> Engine::PhaseHooks(FramePhase phase) const {
    std::vector<std::string> names;
    if (auto it = hooks_.find(phase); it != hooks_.end())
        for (const PhaseHook& h : it->second) names.push_back(h.name);
    return names;
}

void Engine::MissingSubsystem(const char* name) {
    std::fprintf(stderr, "grooble: no %s on this engine: subsystems are made by InstallSubsystems at engine start\n",
                 name);
    std::abort();
}

std::vector<KeyEvent> Engine::TakeKeyEvents() {
    std::vector<KeyEvent> out;
    out.swap(keyQueue_);
    return out;
}

std::vector<PointerEvent> Engine::TakePointerEvents() {
    std::vector<PointerEvent> out(pointerQueue_.begin(), pointerQueue_.end());
    pointerQueue_.clear();
    return out;
}

void Engine::SetApplicationFocus(bool hasFocus) {
    hasFocus_ = hasFocus;
    // The count is fixed up front, so components added by these callbacks are not notified. All
    // focus calls come before the first pause call.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->live_ && !c->IsDestroyed()) c->OnApplicationFocus(hasFocus);
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->live_ && !c->IsDestroyed()) c->OnApplicationPause(!hasFocus);
}

void Engine::RunStarts() {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // A component made in frame 10 starts in frame 11 at the earliest; one that is disabled
        // waits for the first frame in which it is live.
        if (c && !c->started_ && c->live_ && !c->IsDestroyed() && c->createdFrame_ < time_.frameCount) {
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::RunFixedStep() {
    ++time_.fixedStepIndex;
    // Computed from the step index, not by adding up steps, so rounding errors do not accumulate.
    time_.fixedTime = static_cast<double>(time_.fixedStepIndex) * kFixedStep * 1.0;
    time_.inFixedStep = true;
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->started_ && c->live_ && !c->IsDestroyed()) c->FixedUpdate();
    time_.inFixedStep = false;
}

void Engine::Frame(double unscaledDelta) {
    // NaN is handled apart because clamp would pass it through.
    double dt = std::isnan(unscaledDelta) ? 0.0 : std::clamp(unscaledDelta, 0.0, kMaxFrameDelta);
    MakeCurrent();  // singletons and free helpers called from this frame's callbacks mean this engine
    inFrame_ = true;
    ++time_.frameCount;
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.deltaTime = static_cast<float>(dt * time_.timeScale);
    // Adds a duration to a counter of whole 48 kHz frames and carries the rounding remainder. For
    // 0.01001 s, 480.48 counts as 480 with 0.48 carried; the next one gives 480.96, counts as 481
    // and carries -0.04.
    auto count = [](double seconds, int64_t& frames, double& carry) {
        if (!std::isfinite(seconds)) return;  // a broken host clock or time scale stops time, never poisons it
        const double exact = seconds * double(kTimeFramesPerSecond) + carry;
        const double whole = std::round(exact);
        carry = exact - whole;
        frames += static_cast<int64_t>(whole);
    };
    count(dt, time_.unscaledTimeFrames, unscaledTimeCarry_);
    count(dt * double(time_.timeScale), time_.timeFrames, timeCarry_);
    time_.unscaledTime = double(time_.unscaledTimeFrames) / double(kTimeFramesPerSecond);
    time_.time = double(time_.timeFrames) / double(kTimeFramesPerSecond);

    // Scene activation happens between frames' work, never under a running callback; a scene
    // built in steps gets one step a frame, each a short task of its own on the web.
    if (!sceneSteps_.empty()) {
        // Lowered around the step so that a LoadScene called from it runs at once.
        inFrame_ = false;
        RunSceneStep();
        inFrame_ = true;
        if (sceneSteps_.empty()) CompleteSteppingLoad();
    }
    for (size_t i = 0; i < pendingLoads_.size();) {
        PendingLoad& p = pendingLoads_[i];
        // A load asked for in frame 10 activates in frame 11 at the earliest. Without
        // allowSceneActivation it stays in the list with progress at 0.9.
        if (p.requestedFrame < time_.frameCount) {
            p.op->progress = std::max(p.op->progress, 0.9f);
            if (p.op->allowSceneActivation) {
                // Copied because p refers to the entry erased on the next line.
                PendingLoad done = p;
                pendingLoads_.erase(pendingLoads_.begin() + static_cast<long>(i));
                inFrame_ = false;
                ActivateScene(done.scene);
                inFrame_ = true;
                // Set only after ActivateScene, which completes whatever steppingLoad_ holds as
                // the load of the replaced scene.
                steppingLoad_ = done.op;
                if (sceneSteps_.empty()) CompleteSteppingLoad();
                continue;
            }
        }
        ++i;
    }

    // Comes before the fixed steps and updates, which skip components that have not started.
    RunStarts();
    // Fixed steps at whole multiples of 1/128 s of scaled time.
    while ((time_.fixedStepIndex + 1) * kAudioFramesPerStep <= time_.timeFrames) RunFixedStep();

    for (auto& h : hooks_[FramePhase::Input]) h.run();
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->started_ && c->live_ && !c->IsDestroyed()) c->Update();
    RunRoutines();
    for (auto& h : hooks_[FramePhase::Tweens]) h.run();
    n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->started_ && c->live_ && !c->IsDestroyed()) c->LateUpdate();
    // Lowered before the flush, because CompactComponents does nothing while it is set.
    inFrame_ = false;
    FlushDestroys();
    while (!pendingSyncLoads_.empty()) {
        std::string name = pendingSyncLoads_.front();
        // Each queued load is built with all its steps before the next one replaces it.
        pendingSyncLoads_.erase(pendingSyncLoads_.begin());
        ActivateScene(name);
        while (!sceneSteps_.empty()) RunSceneStep();
    }
    // With an interval of 2, only even frame counts run the render hooks; everything above still
    // runs in every frame.
    if (WillThisFrameRender())
        for (auto& h : hooks_[FramePhase::Render]) h.run();
}

void Engine::Advance(double seconds, double frameDelta) {
    // Rounds to the nearest whole number of frames: 0.04 s at 1/64 s is 2.56, so three frames run.
    // frameDelta must not be zero.
    auto frames = static_cast<int64_t>(std::llround(seconds / frameDelta));
    for (int64_t i = 0; i < frames; ++i) Frame(frameDelta);
}

}  // namespace grooble

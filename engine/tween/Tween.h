// The tweening library: tweens of positions, scales and values, delayed calls on game or
// unscaled time, eases (default OutQuad) and completion callbacks. Tweens run in the tween
// phase of the frame (after routines). A tween whose target is destroyed is dropped without
// touching it. The manager is an engine subsystem, created on first use. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Ease.h"

namespace grooble {

enum class LoopType { Restart, Yoyo };

struct TweenState {
    uint64_t id = 0;
    Ref<Object> target;
    bool hasTarget = false;
    float duration = 0;  // seconds
    float delay = 0;     // seconds before the first start
    float delayLeft = 0;
    double position = 0;  // seconds into the tween
    int direction = 1;
    int loops = 1;  // -1 = forever
    int loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    bool playing = true;
    bool started = false;
    bool autoKill = true;
    bool unscaled = false;
    bool killed = false;
    std::function<void()> onStart;     // captures start values (first play)
    std::function<void(float)> apply;  // eased fraction 0..1
    std::function<void()> onComplete;
    std::function<void()> onRewind;
    std::function<void()> onUpdate;
};

class TweenManager;

// A generation-checked handle that names its engine: methods on a finished or killed tween, or
// one whose engine is gone, do nothing, whichever engine is current.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(uint32_t engine, uint64_t id) : engine_(engine), id_(id) {}
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetUpdate(bool unscaledTime);
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& SetAutoKill(bool autoKill);
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& OnRewind(std::function<void()> fn);
    TweenHandle& OnUpdate(std::function<void()> fn);
    void Kill(bool complete = false);
    void Pause();
    void Play();
    void Restart();
    void Rewind();
    void PlayForward();
    void PlayBackwards();
    void Complete();
    bool IsActive() const;
    bool IsPlaying() const;
    uint64_t id() const { return id_; }
    uint32_t engine() const { return engine_; }
    explicit operator bool() const { return IsActive(); }

private:
    TweenManager* Manager() const;
    TweenState* State() const;
    uint32_t engine_ = 0;
    uint64_t id_ = 0;
};

class TweenManager {
public:
    // Makes the engine's tween manager and hooks it into the tween phase (engine setup only).
    static TweenManager& Install(Engine& engine);
    static TweenManager& Of(Engine& engine);
    TweenHandle Add(TweenState state);
    TweenState* Find(uint64_t id);
    Engine& engine() const { return *engine_; }
    void Update(float deltaTime, float unscaledDeltaTime);
    // Kills every tween whose target is `target`.
    int KillTarget(const Object& target, bool complete = false);
    size_t ActiveCount() const;
    void Evaluate(TweenState& t);  // applies the current position
    void Finish(TweenState& t);    // jumps to the end and completes

private:
    void Step(TweenState& t, double dt);
    Engine* engine_ = nullptr;  // the subsystem's owner
    std::vector<std::unique_ptr<TweenState>> tweens_;
    uint64_t nextId_ = 1;
};

// ---- shortcuts: a tween runs on its target's engine; one without a target (DelayedCall, a
// DOValue on null) on the current engine at its start
TweenHandle DOMove(GameObject& target, Vec3 to, float duration);
TweenHandle DOLocalMove(GameObject& target, Vec3 to, float duration);
TweenHandle DOLocalMoveX(GameObject& target, float x, float duration);
TweenHandle DOLocalMoveY(GameObject& target, float y, float duration);
TweenHandle DOAnchorPos(GameObject& target, Vec2 to, float duration);
TweenHandle DOScale(GameObject& target, Vec3 to, float duration);
TweenHandle DOScale(GameObject& target, float to, float duration);
TweenHandle DORotate(GameObject& target, float degrees, float duration);
// A float from `from` to `to`; `target` (may be null) ties its lifetime to an object.
TweenHandle DOValue(Object* target, float from, float to, float duration, std::function<void(float)> setter);
int DOKill(const Object& target, bool complete = false);

namespace DOVirtual {
// Calls fn after `delay` seconds; on unscaled time unless ignoreTimeScale is false.
TweenHandle DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale = true);
}

}  // namespace grooble

/*
 * Builds a tween lazily from the component's fields and forwards playback commands to it. Ensure
 * is the hub: it samples the start value, works out both end points and registers a TweenState
 * whose apply callback writes the interpolated value back to the object. Start and most DO methods
 * go through it, so whichever runs first fixes the start value. The handle is shared by them all,
 * and OnDestroy kills it because the callbacks hold a raw pointer to this component.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/GameObject.h"

namespace grooble {
namespace {
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }
Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
}  // namespace

void TweenAnimation::Start() {
    if (autoPlay) Ensure().Play();
}

void TweenAnimation::OnDestroy() { handle_.Kill(); }

TweenHandle TweenAnimation::Ensure() {
    // An active tween is reused with its original end points. Once the handle is inactive, the
    // next call samples the object's current value again.
    if (handle_.IsActive()) return handle_;
    Transform& tr = transform();
    switch (animationType) {
        case TweenAnimationType::Move: startV3_ = tr.position(); break;
        case TweenAnimationType::LocalMove: startV3_ = tr.ResolvedLocalPosition(); break;
        case TweenAnimationType::AnchorPos: startV3_ = {tr.anchoredPosition.x, tr.anchoredPosition.y, 0}; break;
        case TweenAnimationType::Scale: startV3_ = tr.localScale; break;
        case TweenAnimationType::Rotate: startV3_ = {tr.localRotation, 0, 0}; break;
        case TweenAnimationType::Float: startFloat_ = getFloat ? getFloat() : 0; break;
    }
    Vec3 a = startV3_;
    // With start 2 and end value 3, a relative tween runs from 2 to 5, an absolute one from 2 to
    // 3; isFrom then swaps the two ends.
    Vec3 b = isRelative ? Add(startV3_, endValueV3) : endValueV3;
    float fa = startFloat_;
    float fb = isRelative ? startFloat_ + endValueFloat : endValueFloat;
    if (isFrom) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    TweenState s;
    s.target = Ref<Object>(this);
    s.hasTarget = true;
    s.duration = duration;
    s.delay = delay;
    s.ease = easeType;
    s.loops = loops;
    s.loopType = loopType;
    s.autoKill = false;
    s.unscaled = ignoreTimeScale;
    // Registered without playing, so merely asking for the handle through tween() doesn't start
    // any motion.
    s.playing = false;
    TweenAnimation* self = this;  // only called while this component is alive
    // The end points are captured by value, so later edits to the end value fields don't affect
    // this tween. The type and setFloat are read on each call.
    s.apply = [self, a, b, fa, fb](float t) {
        Transform& tr = self->transform();
        Vec3 v = Lerp(a, b, t);
        switch (self->animationType) {
            case TweenAnimationType::Move: tr.SetPosition(v); break;
            case TweenAnimationType::LocalMove: tr.SetLocalPosition(v); break;
            case TweenAnimationType::AnchorPos: tr.anchoredPosition = {v.x, v.y}; break;
            case TweenAnimationType::Scale: tr.localScale = v; break;
            case TweenAnimationType::Rotate: tr.localRotation = v.x; break;
            case TweenAnimationType::Float:
                if (self->setFloat) self->setFloat(fa + (fb - fa) * t);
                break;
        }
    };
    s.onComplete = [self] {
        // Iterates over a copy, so a callback may add or remove entries in the list without
        // invalidating the loop.
        auto callbacks = self->onComplete;
        for (auto& f : callbacks)
            if (f) f();
    };
    s.onRewind = [self] {
        auto callbacks = self->onRewind;
        for (auto& f : callbacks)
            if (f) f();
    };
    handle_ = TweenManager::Of(engine()).Add(std::move(s));
    return handle_;
}

void TweenAnimation::DORestart() { Ensure().Restart(); }
void TweenAnimation::DORewind() { Ensure().Rewind(); }
void TweenAnimation::DOPlayForward() { Ensure().PlayForward(); }
void TweenAnimation::DOPlayBackwards() { Ensure().PlayBackwards(); }
void TweenAnimation::DOPlay() { Ensure().Play(); }
// Pause and kill use the handle directly, so they never create a tween just to stop it.
void TweenAnimation::DOPause() { handle_.Pause(); }
void TweenAnimation::DOComplete() { Ensure().Complete(); }
void TweenAnimation::DOKill() { handle_.Kill(); }

}  // namespace grooble

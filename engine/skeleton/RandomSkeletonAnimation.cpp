/*
 * Plays a random animation through whichever skeleton display sits on the same object. Start
 * caches that display and display() hands it out as the shared interface, so with no display found
 * a pick does nothing.
 */
#include "engine/skeleton/RandomSkeletonAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"

namespace grooble {

void RandomSkeletonAnimation::Start() {
    skeletonGraphic = GetComponent<SkeletonGraphic>();
    if (!skeletonGraphic) skeletonAnimation = GetComponent<SkeletonAnimation>();
}

SkeletonDisplay* RandomSkeletonAnimation::display() const {
    if (SkeletonGraphic* g = skeletonGraphic.Get()) return g;
    if (SkeletonAnimation* a = skeletonAnimation.Get()) return a;
    return nullptr;
}

void RandomSkeletonAnimation::PlayRandomAnimation() {
    SkeletonDisplay* d = display();
    if (!d) return;
    std::vector<std::string> names = d->AnimationNames();
    if (names.empty()) return;
    // pick indexes names unchecked, so this relies on Range leaving out its upper bound: with 4
    // names it must give 0..3.
    int pick = engine().random().Range(0, static_cast<int>(names.size()));
    d->SetAnimation(0, names[static_cast<size_t>(pick)], true);
}

void DefaultRandomAnimation::Start() {
    // The base Start goes first because the coroutine's picks need the display it finds.
    RandomSkeletonAnimation::Start();
    StartCoroutine(PickForever());
}

Routine DefaultRandomAnimation::PickForever() {
    for (;;) {
        PlayRandomAnimation();
        co_await WaitForSeconds(kRepickSeconds);
    }
}

}  // namespace grooble

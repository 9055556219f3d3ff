/*
 * Derives the frame from elapsed time instead of counting updates, so a slow update skips frames
 * and keeps the speed.
 */
#include "game/stage_core/SpriteFrameAnimation.h"

#include <cmath>

#include "engine/core/Engine.h"

using namespace grooble;

void SpriteFrameAnimation::OnEnable() {
    if (!image_) image_ = GetComponent<Image>();
    elapsed_ = 0;
    Show(0);
}

void SpriteFrameAnimation::Update() {
    if (frames.empty() || fps <= 0) return;
    elapsed_ += engine().time().deltaTime;
    auto index = static_cast<int64_t>(std::floor(elapsed_ * fps));
    const auto count = static_cast<int64_t>(frames.size());
    if (index >= count) {
        if (!loop) {
            gameObject().SetActive(false);
            return;
        }
        // With 8 frames at 12 fps, 0.75 s gives index 9, which shows frame 1.
        index %= count;
    }
    Show(static_cast<int>(index));
}

void SpriteFrameAnimation::Show(int index) {
    if (index == frame_ || frames.empty()) return;
    frame_ = index;
    if (Image* img = image_.Get()) img->sprite = frames[static_cast<size_t>(index)];
}

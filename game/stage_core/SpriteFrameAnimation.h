// A flip-book effect: shows its frames one after another on the Image of its object, at `fps`
// frames per second of game time; a one-shot run hides its object after the last frame.
// The stage's appear and music effects are made of it. Owned by its GameObject; main thread.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

class SpriteFrameAnimation : public grooble::Component {
public:
    std::vector<const grooble::Sprite*> frames;
    float fps = 12;  // frames per second
    bool loop = true;

    void Restart() { elapsed_ = 0; }
    int currentFrame() const { return frame_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Show(int index);
    grooble::Ref<grooble::Image> image_;
    double elapsed_ = 0;  // seconds
    int frame_ = -1;
};

// The desktop presenter: uploads each rendered frame to a streaming SDL texture and draws it
// letterboxed into the window (keeping the frame's aspect). Main thread only.
#pragma once
#include <SDL.h>

#include "engine/render/FramePresenter.h"

namespace grooble::sdl {

class SdlPresenter final : public IFramePresenter {
public:
    explicit SdlPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SdlPresenter() override;
    void Present(const Frame& frame) override;
    // Where the frame was last drawn in the window's output pixels.
    SDL_Rect viewport() const { return viewport_; }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int w_ = 0, h_ = 0;
    SDL_Rect viewport_{0, 0, 1, 1};
};

}  // namespace grooble::sdl

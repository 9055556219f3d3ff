#include "engine/platform/sdl/SdlPresenter.h"

#include <algorithm>

#include "engine/render/Frame.h"

namespace grooble::sdl {

SdlPresenter::~SdlPresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
}

void SdlPresenter::Present(const Frame& frame) {
    if (frame.width() <= 0 || frame.height() <= 0) return;
    if (!texture_ || w_ != frame.width() || h_ != frame.height()) {
        if (texture_) SDL_DestroyTexture(texture_);
        // Bytes R, G, B, A in memory (premultiplied, shown over black, so alpha is ignored).
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, frame.width(), frame.height());
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        w_ = frame.width();
        h_ = frame.height();
    }
    SDL_UpdateTexture(texture_, nullptr, frame.data(), frame.width() * 4);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const double scale = std::min(double(ow) / w_, double(oh) / h_);
    const int dw = int(w_ * scale), dh = int(h_ * scale);
    viewport_ = {(ow - dw) / 2, (oh - dh) / 2, dw, dh};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &viewport_);
    SDL_RenderPresent(renderer_);
}

}  // namespace grooble::sdl

// The desktop presenter. Where the SDL renderer can blend premultiplied alpha (a custom blend
// mode: every accelerated renderer), it draws the engine's draw list itself with
// SDL_RenderGeometryRaw: textures uploaded once per version (ABGR8888, linear filtering), one
// geometry call per command with its clip rect, at the frame size DesktopMain sets from the
// window's output pixels, centred in the window. Elsewhere (SDL's software renderer) it uploads
// each rasterized frame to a streaming texture and draws it letterboxed (keeping the frame's
// aspect). Main thread only.
#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/FramePresenter.h"
#include "engine/render/GpuBatch.h"

namespace grooble::sdl {

class SdlPresenter final : public IFramePresenter {
public:
    // `drawLists` false keeps to uploading rasterized frames.
    explicit SdlPresenter(SDL_Renderer* renderer, bool drawLists = true);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    void Present(const Frame& frame) override;
    bool PresentDrawList(const DrawList& list, const TextureStore& textures, const RenderSettings& settings) override;

    // True when draw lists are drawn by the renderer (no software raster per frame).
    bool drawsLists() const { return drawLists_; }
    // The next PresentDrawList also reads the frame back (RGBA bytes, top row first) before it
    // is shown: the smoke test compares it with the rasterizer's frame.
    void RequestReadback() { readbackPending_ = true; }
    const std::vector<uint8_t>& readback() const { return readback_; }
    // Where the frame was last drawn in the window's output pixels.
    SDL_Rect viewport() const { return viewport_; }

private:
    SDL_Renderer* renderer_;
    bool drawLists_ = false;
    SDL_BlendMode premultiplied_ = SDL_BLENDMODE_NONE;
    SDL_Texture* texture_ = nullptr;  // the rasterized frame
    int w_ = 0, h_ = 0;
    SDL_Rect viewport_{0, 0, 1, 1};
    std::vector<SDL_Texture*> textures_;  // by TextureId
    GpuTextureCache cache_;
    GpuFramePlan plan_;
    bool readbackPending_ = false;
    std::vector<uint8_t> readback_;
};

}  // namespace grooble::sdl

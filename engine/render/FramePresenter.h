// The interface a backend implements to show frames: SDL texture upload on desktop,
// putImageData / WebGL on the web, PNG on request headless. Called on the main thread
// once per rendered frame.
//
// A GPU backend also draws the draw list itself (PresentDrawList): the renderer then skips
// the software raster for that frame. It still rasterizes (and calls Present) when a
// screenshot is asked for or when PresentDrawList declines, so the software rasterizer stays
// the reference for headless runs, screenshots and golden images.
#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/Frame.h"
#include "engine/render/TextureStore.h"

namespace grooble {

class IFramePresenter {
public:
    virtual ~IFramePresenter() = default;
    virtual void Present(const Frame& frame) = 0;
    // Draws `list` at settings.width x settings.height frame pixels over settings.clearColor and
    // shows it. False when this presenter has no GPU path (then the frame is rasterized instead).
    virtual bool PresentDrawList(const DrawList& list, const TextureStore& textures, const RenderSettings& settings) {
        (void)list, (void)textures, (void)settings;
        return false;
    }
};

}  // namespace grooble

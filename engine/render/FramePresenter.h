// The interface a backend implements to show frames: SDL texture upload on desktop,
// putImageData / WebGL on the web, PNG on request headless. Called on the main thread
// once per rendered frame.
#pragma once
#include "engine/render/Frame.h"

namespace grooble {

class IFramePresenter {
public:
    virtual ~IFramePresenter() = default;
    virtual void Present(const Frame& frame) = 0;
};

}  // namespace grooble

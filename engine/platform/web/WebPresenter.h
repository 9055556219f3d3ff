// The web backend's presenter: shows each rendered frame on the page's canvas, either with
// putImageData on a 2D context or as a WebGL texture drawn over the canvas. Both sit behind
// IFramePresenter; bench/web measures them (docs/web.md has the figures) and Auto picks the
// faster. The canvas's pixel size follows the frame; the page scales it with CSS.
// Owned by the web platform; main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/FramePresenter.h"

namespace grooble::web {

enum class PresentMode { Auto, Canvas2D, WebGL };

class WebPresenter final : public IFramePresenter {
public:
    explicit WebPresenter(PresentMode mode = PresentMode::Auto);
    void Present(const Frame& frame) override;
    // The mode in use (WebGL falls back to Canvas2D where no context can be made).
    PresentMode mode() const { return mode_; }
    uint64_t presented() const { return presented_; }
    // Main-thread milliseconds spent presenting, all frames together.
    double presentMilliseconds() const { return presentMs_; }

private:
    PresentMode mode_;
    uint64_t presented_ = 0;
    double presentMs_ = 0;
    std::vector<uint32_t> opaque_;  // the frame with alpha forced to 255, for putImageData
};

}  // namespace grooble::web

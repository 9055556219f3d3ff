// The web backend's presenter. By default it draws the engine's draw list with WebGL2 (WebGL1
// with OES_element_index_uint where 2 is missing): every texture uploaded once per version,
// one vertex and one index upload a frame, one draw call per command with its clip rect as
// the scissor, texture * premultiplied tint blended ONE, ONE_MINUS_SRC_ALPHA, at the render
// size the page asks for (device pixels, capped; web/loader.js). Without a usable WebGL it
// shows the software-rasterized frame instead: as a WebGL texture, or with putImageData
// (?present=2d). The canvas's pixel size follows the frame; the page scales it with CSS.
// Owned by the web platform; main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/FramePresenter.h"
#include "engine/render/GpuBatch.h"

namespace grooble::web {

enum class PresentMode {
    Auto,      // Gpu, else WebGL, else Canvas2D
    Canvas2D,  // software frame, putImageData
    WebGL,     // software frame, uploaded as one texture a frame
    Gpu,       // the draw list drawn by WebGL
};

// The page's names for them (?present=NAME), emitted into the page's constants at build time
// (apps/web/PageConstants.cpp).
struct PresentModeName {
    const char* name;
    PresentMode mode;
};
constexpr PresentModeName kPresentModeNames[] = {{"auto", PresentMode::Auto},
                                                 {"2d", PresentMode::Canvas2D},
                                                 {"gl", PresentMode::WebGL},
                                                 {"soft", PresentMode::WebGL},
                                                 {"gpu", PresentMode::Gpu}};

// Wrong drawings on purpose, for the render comparison test (tests/e2e/render.test.mjs), which
// shows that each drift it guards against is caught by its tolerance. Only DrawAndRead takes
// them; play draws through PresentDrawList, which has none.
struct DrawFaults {
    bool straightBlend = false;   // SRC_ALPHA blending of premultiplied texels
    bool noScissor = false;       // clip rects ignored
    bool flippedV = false;        // textures sampled upside down
    bool staleTextures = false;   // uploads skipped (the cache believes they were sent)
    bool topDownScissor = false;  // scissor rows counted from the top
};

class WebPresenter final : public IFramePresenter {
public:
    explicit WebPresenter(PresentMode mode = PresentMode::Auto);
    void Present(const Frame& frame) override;
    bool PresentDrawList(const DrawList& list, const TextureStore& textures, const RenderSettings& settings) override;

    // Draws `list` as PresentDrawList does (with `faults`, for the comparison test) and reads the
    // canvas back: RGBA bytes, top row first. False when the GPU path is not in use.
    bool DrawAndRead(const DrawList& list, const TextureStore& textures, const RenderSettings& settings,
                     const DrawFaults& faults, std::vector<uint8_t>& rgba);

    // Sends one texture of `textures` the GPU does not hold as it is now; false when there was
    // none or the GPU path is not in use. The start sends the boot atlases this way, one a task,
    // rather than all in the first frame.
    bool UploadOne(const TextureStore& textures);

    // The mode in use (Gpu falls back to WebGL, WebGL to Canvas2D, where they cannot start).
    PresentMode mode() const { return mode_; }
    int webglVersion() const { return glVersion_; }  // 0, 1 or 2
    uint64_t presented() const { return presented_; }
    // Main-thread milliseconds spent presenting, all frames together.
    double presentMilliseconds() const { return presentMs_; }
    uint64_t textureUploads() const { return uploads_; }

private:
    bool Draw(const DrawList& list, const TextureStore& textures, const RenderSettings& settings,
              const DrawFaults& faults);
    void Upload(TextureId id, const Texture& texture, TextureUpload kind);
    void CheckContext();

    PresentMode mode_;
    int glVersion_ = 0;
    int contextGeneration_ = 0;
    uint64_t presented_ = 0;
    uint64_t uploads_ = 0;
    double presentMs_ = 0;
    std::vector<uint32_t> opaque_;  // the frame with alpha forced to 255, for putImageData
    GpuTextureCache cache_;
    GpuFramePlan plan_;
    std::vector<int32_t> packed_;  // the plan's commands for the page: texture, scissor x y w h, first, count
};

}  // namespace grooble::web

// The renderer subsystem: in the engine's render phase it walks the canvases and world
// objects (UiScene), asks every graphic to append its triangles to the draw list, and either
// hands the list to a GPU presenter (IFramePresenter::PresentDrawList) or rasterizes it into
// the frame at the internal resolution (default 1280 x 720) and hands the frame to the
// presenter. Screenshots are always rasterized. It owns the texture store, the sprite registry and the default font
// (DejaVu Sans from fonts-dejavu-core unless another is set). Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/Frame.h"
#include "engine/render/FramePresenter.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/TextureStore.h"
#include "engine/ui/UiScene.h"

namespace grooble {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class UiRenderer {
public:
    explicit UiRenderer(Engine& engine, RenderSettings settings = {});
    // Makes the engine's renderer and hooks it into the render phase (engine setup only). Also
    // registers the engine's TextureStore and SpriteRegistry subsystems if they are missing.
    static UiRenderer& Install(Engine& engine, RenderSettings settings = {});
    static UiRenderer& Of(Engine& engine) { return engine.RequireSubsystem<UiRenderer>("UiRenderer"); }

    RenderSettings& settings() { return settings_; }
    TextureStore& textures() { return *textures_; }
    SpriteRegistry& sprites() { return *sprites_; }
    // Null when no font could be loaded (texts then draw nothing; the error is logged once).
    Font* defaultFont();
    void SetDefaultFont(std::unique_ptr<Font> font) {
        font_ = std::move(font);
        fontTried_ = true;
    }
    void SetPresenter(IFramePresenter* presenter) { presenter_ = presenter; }

    // Builds the draw list for the current scene (no raster).
    const DrawList& BuildDrawList();
    // Builds and presents one frame (the render-phase hook calls this): through the presenter's
    // GPU path when it has one and no screenshot is pending, else rasterized. Returns the
    // rasterized frame, or `frame()` unchanged when the GPU drew.
    const Frame& RenderFrame();
    // Builds and rasterizes one frame (also presents it when `present`), whatever the presenter.
    const Frame& RasterizeFrame(bool present = true);
    const Frame& frame() const { return frame_; }
    // Frames the presenter's GPU path drew, and frames rasterized, since creation.
    uint64_t gpuFrames() const { return gpuFrames_; }
    uint64_t rasterFrames() const { return rasterFrames_; }
    const DrawList& drawList() const { return list_; }
    const UiScene& scene() const { return scene_; }
    const RasterStats& rasterStats() const { return raster_.stats(); }
    // Renders a frame now and writes it as PNG. Empty string, or the error (also logged).
    std::string Screenshot(const std::string& path);
    // Writes the frame rendered next (by the render phase) as PNG.
    void RequestScreenshot(std::string path) { pendingShots_.push_back(std::move(path)); }
    bool autoRender = true;  // the render-phase hook renders when true
    // With a presenter: a rendered frame whose draw list (and the textures it samples) shows
    // nothing new, within kUnchangedPixels, against the last presented one is not presented
    // again. For a host whose drawing costs (the desktop's software GL); a screenshot always draws.
    bool presentOnlyChanges = false;
    static constexpr float kUnchangedPixels = 0.5f;
    // Rendered frames that presentOnlyChanges left out, and whether the last one was.
    uint64_t unchangedFrames() const { return unchangedFrames_; }
    bool lastFrameUnchanged() const { return lastUnchanged_; }
    // The next rendered frame is presented whatever it shows (the window was uncovered).
    void ForceNextPresent() { hasPresented_ = false; }
    // Drawn after the scene, on top of every canvas, in the order added (the keyboard focus
    // ring); `scene` is the walk the frame was drawn from.
    void AddOverlay(std::function<void(DrawList&, const UiScene&)> overlay) { overlays_.push_back(std::move(overlay)); }

private:
    const Frame& RasterizeBuilt(bool present);
    bool SameAsPresented() const;
    void RememberPresented();

    Engine& engine_;
    RenderSettings settings_;
    TextureStore* textures_ = nullptr;
    SpriteRegistry* sprites_ = nullptr;
    std::unique_ptr<Font> font_;
    bool fontTried_ = false;
    IFramePresenter* presenter_ = nullptr;
    UiScene scene_;
    DrawList list_;
    Rasterizer raster_;
    Frame frame_;
    std::vector<std::string> pendingShots_;
    std::vector<std::function<void(DrawList&, const UiScene&)>> overlays_;
    uint64_t gpuFrames_ = 0, rasterFrames_ = 0;
    // What was last presented: the list, the frame size and the versions of its textures.
    DrawList presented_;
    int presentedWidth_ = 0, presentedHeight_ = 0;
    std::vector<uint32_t> presentedVersions_;
    bool hasPresented_ = false;
    uint64_t unchangedFrames_ = 0;
    bool lastUnchanged_ = false;
};

}  // namespace grooble

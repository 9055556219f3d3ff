#include "engine/ui/UiRenderer.h"

#include "engine/core/Log.h"

namespace grooble {

UiRenderer::UiRenderer(Engine& engine, RenderSettings settings) : engine_(engine), settings_(settings) {
    textures_ = engine.GetSubsystem<TextureStore>();
    if (!textures_) textures_ = &engine.AddSubsystem(std::make_unique<TextureStore>());
    sprites_ = engine.GetSubsystem<SpriteRegistry>();
    if (!sprites_) sprites_ = &engine.AddSubsystem(std::make_unique<SpriteRegistry>());
}

UiRenderer& UiRenderer::Of(Engine& engine, RenderSettings settings) {
    if (auto* r = engine.GetSubsystem<UiRenderer>()) return *r;
    auto& r = engine.AddSubsystem(std::make_unique<UiRenderer>(engine, settings));
    Engine* e = &engine;
    engine.AddPhaseHook(FramePhase::Render, [e] {
        if (auto* ur = e->GetSubsystem<UiRenderer>(); ur && ur->autoRender) ur->RenderFrame();
    });
    return r;
}

Font* UiRenderer::defaultFont() {
    if (!font_ && !fontTried_) {
        fontTried_ = true;
        auto loaded = Font::LoadFile(kDefaultFontPath);
        if (loaded) font_ = std::move(*loaded);
        else Log::Error("UiRenderer: no default font: " + loaded.error);
    }
    return font_.get();
}

const DrawList& UiRenderer::BuildDrawList() {
    list_.Clear();
    scene_.Build(engine_, settings_.width, settings_.height);
    DrawContext ctx;
    ctx.list = &list_;
    ctx.textures = textures_;
    ctx.defaultFont = defaultFont();
    const Affine2& toFrame = scene_.view().screenToFrame;
    for (const UiItem& it : scene_.items()) {
        ctx.toFrame = toFrame * it.toScreen;
        ctx.clip = it.clip;
        if (ctx.clip.x1 <= ctx.clip.x0 || ctx.clip.y1 <= ctx.clip.y0) continue;
        it.graphic->Draw(ctx);
    }
    for (const auto& overlay : overlays_) overlay(list_, scene_);
    DropHiddenBelowFullCover(list_, *textures_, settings_.width, settings_.height);
    return list_;
}

const Frame& UiRenderer::RenderFrame() {
    if (presenter_ && pendingShots_.empty()) {
        BuildDrawList();
        if (presenter_->PresentDrawList(list_, *textures_, settings_)) {
            ++gpuFrames_;
            return frame_;
        }
        return RasterizeBuilt(true);
    }
    return RasterizeFrame(true);
}

const Frame& UiRenderer::RasterizeFrame(bool present) {
    BuildDrawList();
    return RasterizeBuilt(present);
}

const Frame& UiRenderer::RasterizeBuilt(bool present) {
    frame_.Resize(settings_.width, settings_.height);
    raster_.Render(list_, *textures_, frame_, PackPremultiplied(settings_.clearColor));
    ++rasterFrames_;
    if (present && presenter_) presenter_->Present(frame_);
    for (const std::string& p : pendingShots_) frame_.SavePng(p);
    pendingShots_.clear();
    return frame_;
}

std::string UiRenderer::Screenshot(const std::string& path) {
    RasterizeFrame(true);
    return frame_.SavePng(path);
}

}  // namespace grooble

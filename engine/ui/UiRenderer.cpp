/*
 * Draws the scene by filling one draw list and giving it either to the presenter or to the
 * software rasterizer. Each build refills `list_` from the scene walk and the overlays, and the
 * later steps read that list, so a failed presenter draw can fall back to rasterizing without a
 * second build. When only changes are presented, the list is first compared with a copy of the
 * last one presented. Pending screenshots force the raster path, because only that path fills
 * `frame_`.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/core/Log.h"

#include <cmath>

namespace grooble {

UiRenderer::UiRenderer(Engine& engine, RenderSettings settings) : engine_(engine), settings_(settings) {
    textures_ = engine.GetSubsystem<TextureStore>();
    if (!textures_) textures_ = &engine.AddSubsystem(std::make_unique<TextureStore>());
    sprites_ = engine.GetSubsystem<SpriteRegistry>();
    if (!sprites_) sprites_ = &engine.AddSubsystem(std::make_unique<SpriteRegistry>());
}

UiRenderer& UiRenderer::Install(Engine& engine, RenderSettings settings) {
    // A repeated call returns the existing renderer, ignores `settings` and adds no second hook,
    // so a frame is not rendered twice.
    if (auto* r = engine.GetSubsystem<UiRenderer>()) return *r;
    auto& r = engine.AddSubsystem(std::make_unique<UiRenderer>(engine, settings));
    engine.AddPhaseHook(FramePhase::Render, "UiRenderer", [&r] {
        if (r.autoRender) r.RenderFrame();
    });
    return r;
}

Font* UiRenderer::defaultFont() {
    if (!font_ && !fontTried_) {
        // Set before loading, so a missing font file is tried and logged once, not on every frame.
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
        // An empty clip can show no pixel, so the graphic is not asked for triangles.
        if (ctx.clip.x1 <= ctx.clip.x0 || ctx.clip.y1 <= ctx.clip.y0) continue;
        it.graphic->Draw(ctx);
    }
    for (const auto& overlay : overlays_) overlay(list_, scene_);
    // Runs after the overlays, so their commands are part of the list it examines.
    DropHiddenBelowFullCover(list_, *textures_, settings_.width, settings_.height);
    return list_;
}

bool UiRenderer::SameAsPresented() const {
    if (!hasPresented_ || presentedWidth_ != settings_.width || presentedHeight_ != settings_.height) return false;
    const DrawList& a = presented_;
    const DrawList& b = list_;
    // Indices must match exactly. For vertices only the count is checked here; their values are
    // compared with a tolerance below.
    if (a.vertices.size() != b.vertices.size() || a.indices != b.indices || a.commands.size() != b.commands.size())
        return false;
    for (size_t i = 0; i < a.commands.size(); ++i) {
        const DrawCmd& x = a.commands[i];
        const DrawCmd& y = b.commands[i];
        if (x.texture != y.texture || !(x.clip == y.clip) || x.firstIndex != y.firstIndex ||
            x.indexCount != y.indexCount)
            return false;
        const Texture* t = textures_->Get(y.texture);
        const uint32_t version = t ? t->version : 0;
        // An id beyond the remembered versions belongs to a texture added since the last present,
        // so it counts as a change.
        if (y.texture >= presentedVersions_.size() || presentedVersions_[y.texture] != version) return false;
    }
    // A vertex may move by less than the tolerance, and its texture coordinate by less than as
    // many texels (a progress fill creeping along a bar), without counting as a change.
    for (const DrawCmd& cmd : b.commands) {
        const Texture* t = textures_->Get(cmd.texture);
        // The tolerance in texture coordinates: for a texture 256 wide, 0.5 / 256, about 0.002.
        // Without a texture it is 0, so the coordinates must be equal.
        const float du = t && t->width > 0 ? kUnchangedPixels / float(t->width) : 0;
        const float dv = t && t->height > 0 ? kUnchangedPixels / float(t->height) : 0;
        for (uint32_t k = cmd.firstIndex; k < cmd.firstIndex + cmd.indexCount; ++k) {
            const uint32_t i = b.indices[k];
            // Both lists hold the same number of vertices by now, so this one check covers both
            // reads.
            if (i >= b.vertices.size()) return false;
            const DrawVertex& x = a.vertices[i];
            const DrawVertex& y = b.vertices[i];
            if (x.color != y.color) return false;
            // Measured against the last presented list, not the last built one, so slow movement
            // adds up: at 0.2 pixels a frame, the third frame differs by 0.6 and is presented.
            if (std::abs(x.pos.x - y.pos.x) > kUnchangedPixels || std::abs(x.pos.y - y.pos.y) > kUnchangedPixels)
                return false;
            if (std::abs(x.uv.x - y.uv.x) > du || std::abs(x.uv.y - y.uv.y) > dv) return false;
        }
    }
    return true;
}

void UiRenderer::RememberPresented() {
    // A full copy, because the next build overwrites `list_`.
    presented_ = list_;
    presentedWidth_ = settings_.width;
    presentedHeight_ = settings_.height;
    presentedVersions_.assign(textures_->Count(), 0);
    for (size_t i = 0; i < textures_->Count(); ++i)
        if (const Texture* t = textures_->Get(TextureId(i))) presentedVersions_[i] = t->version;
    hasPresented_ = true;
}

const Frame& UiRenderer::RenderFrame() {
    lastUnchanged_ = false;
    if (presenter_ && pendingShots_.empty()) {
        BuildDrawList();
        if (presentOnlyChanges) {
            if (SameAsPresented()) {
                ++unchangedFrames_;
                lastUnchanged_ = true;
                return frame_;
            }
            RememberPresented();
        }
        if (presenter_->PresentDrawList(list_, *textures_, settings_)) {
            ++gpuFrames_;
            return frame_;
        }
        // The presenter did not draw the list, so the same list is rasterized.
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

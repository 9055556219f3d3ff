/*
 * Puts frames on an SDL renderer by one of two paths, chosen once in the constructor by trying the
 * blend mode on a real texture. PresentDrawList returns false before touching the renderer when
 * that path is off, while Present takes a finished raster image. Both reset the viewport and clip
 * before drawing, because the renderer keeps them between frames, then paint the output black,
 * draw, and record the frame's place in viewport_. The renderer is borrowed and must still be
 * alive when the destructor frees the textures.
 */
#include "engine/platform/sdl/SdlPresenter.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Frame.h"

namespace grooble::sdl {

SdlPresenter::SdlPresenter(SDL_Renderer* renderer, bool drawLists) : renderer_(renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    const std::string name = info.name ? info.name : "?";
    if (drawLists) {
        // Premultiplied "over" for colour and alpha alike; SDL's software renderer refuses it.
        premultiplied_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        // Composing a blend mode does not show that the renderer supports it; setting it on a
        // texture does, so a 1x1 texture is made for the test and thrown away.
        SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
        drawLists_ = probe && SDL_SetTextureBlendMode(probe, premultiplied_) == 0;
        if (probe) SDL_DestroyTexture(probe);
    }
    Log::Info("desktop: SDL renderer \"" + name + "\"" +
              (drawLists_ ? ", draws the draw list" : ", shows rasterized frames"));
}

SdlPresenter::~SdlPresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    for (SDL_Texture* t : textures_)
        if (t) SDL_DestroyTexture(t);
}

void SdlPresenter::Present(const Frame& frame) {
    if (frame.width() <= 0 || frame.height() <= 0) return;
    // The streaming texture is reused until the frame size changes. A failed creation leaves it
    // null, so the next call tries again.
    if (!texture_ || w_ != frame.width() || h_ != frame.height()) {
        if (texture_) SDL_DestroyTexture(texture_);
        // Bytes R, G, B, A in memory (premultiplied, shown over black, so alpha is ignored).
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                     frame.height());
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        w_ = frame.width();
        h_ = frame.height();
    }
    SDL_UpdateTexture(texture_, nullptr, frame.data(), frame.width() * 4);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // The smaller ratio lets the whole frame fit. A 400x300 frame in a 1000x600 output gets
    // min(2.5, 2) = 2, so it is drawn 800x600 at x = 100, y = 0.
    const double scale = std::min(double(ow) / w_, double(oh) / h_);
    const int dw = int(w_ * scale), dh = int(h_ * scale);
    viewport_ = {(ow - dw) / 2, (oh - dh) / 2, dw, dh};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &viewport_);
    SDL_RenderPresent(renderer_);
}

bool SdlPresenter::PresentDrawList(const DrawList& list, const TextureStore& textures, const RenderSettings& settings) {
    const int w = settings.width, h = settings.height;
    if (!drawLists_ || w <= 0 || h <= 0) return false;
    PlanGpuFrame(list, textures, w, h, cache_, plan_);
    for (const GpuUpload& u : plan_.uploads) {
        const Texture* t = textures.Get(u.texture);
        // The vector is indexed by texture id, and ids without a GPU texture hold null. Id 5
        // arriving at a vector of 3 grows it to 6.
        if (u.texture >= textures_.size()) textures_.resize(size_t(u.texture) + 1, nullptr);
        SDL_Texture*& gpu = textures_[u.texture];
        // An empty slot is created whatever the upload kind, so a texture that could not be made
        // earlier gets another try at its next upload.
        if (u.kind == TextureUpload::Create || !gpu) {
            if (gpu) SDL_DestroyTexture(gpu);
            gpu = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, t->width, t->height);
            if (!gpu) {
                Log::Error("desktop: texture \"" + t->name + "\" cannot be made: " + SDL_GetError());
                continue;
            }
            SDL_SetTextureBlendMode(gpu, premultiplied_);
            SDL_SetTextureScaleMode(gpu, SDL_ScaleModeLinear);
        }
        SDL_UpdateTexture(gpu, nullptr, t->pixels.data(), t->width * 4);
    }

    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    viewport_ = {(ow - w) / 2, (oh - h) / 2, w, h};  // DesktopMain sizes the frame to fit the output
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // SDL_RenderClear ignores the viewport, so the black above covers the bars too. The clear
    // colour therefore has to be a filled rectangle, which stays inside the viewport.
    SDL_RenderSetViewport(renderer_, &viewport_);
    const Color& c = settings.clearColor;
    // Alpha 1 leaves the colour unchanged by premultiplying. Red is in the lowest byte, then
    // green, then blue.
    const Rgba8 clear = PackPremultiplied({c.r, c.g, c.b, 1});
    SDL_SetRenderDrawColor(renderer_, Uint8(clear), Uint8(clear >> 8), Uint8(clear >> 16), 255);
    SDL_RenderFillRect(renderer_, nullptr);

    const DrawVertex* v = list.vertices.data();
    // The vertices are interleaved, so the three pointers start at the first vertex's fields and
    // all advance by the size of a whole DrawVertex.
    const auto* xy = reinterpret_cast<const float*>(&v->pos);
    const auto* uv = reinterpret_cast<const float*>(&v->uv);
    const auto* color = reinterpret_cast<const SDL_Color*>(&v->color);  // bytes R, G, B, A, as Rgba8
    constexpr int kStride = sizeof(DrawVertex);
    for (const GpuCommand& cmd : plan_.commands) {
        SDL_Texture* t = cmd.texture < textures_.size() ? textures_[cmd.texture] : nullptr;
        // A texture that could not be created costs only the commands that use it; the rest of the
        // frame is still drawn.
        if (!t) continue;
        const SDL_Rect clip{cmd.clip.x0, cmd.clip.y0, cmd.clip.x1 - cmd.clip.x0, cmd.clip.y1 - cmd.clip.y0};
        SDL_RenderSetClipRect(renderer_, &clip);
        // Each call gets the full vertex array and its own slice of the indices, so indices count
        // from the list's first vertex. The last argument is the size of one index in bytes.
        SDL_RenderGeometryRaw(renderer_, t, xy, kStride, color, kStride, uv, kStride, int(list.vertices.size()),
                              list.indices.data() + cmd.firstIndex, int(cmd.indexCount), 4);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // The read must come before SDL_RenderPresent, after which the back buffer's contents are
    // undefined. Clearing the flag first makes one request cover one frame, even if the read fails
    // and leaves readback_ empty.
    if (readbackPending_) {
        readbackPending_ = false;
        readback_.assign(size_t(w) * size_t(h) * 4, 0);
        const SDL_Rect all{0, 0, w, h};  // relative to the viewport
        if (SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_ABGR8888, readback_.data(), w * 4) != 0) {
            Log::Error(std::string("desktop: cannot read the frame back: ") + SDL_GetError());
            readback_.clear();
        }
    }
    SDL_RenderPresent(renderer_);
    return true;
}

}  // namespace grooble::sdl

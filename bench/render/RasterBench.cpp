// Rasterizer cost for a synthetic full stage at 1280 x 720: a full-screen background drawn
// from 1920 x 1080 art, seven characters of twelve rotated textured parts, a palette of
// sixteen icons, texts and buttons. Reported as milliseconds per frame (budget: under 4 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "engine/render/Rasterizer.h"
#include "engine/render/TextLayout.h"

namespace grooble {
namespace {

Rgba8 Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

struct Stage {
    TextureStore textures;
    std::unique_ptr<Font> font;
    TextureId background = 0, parts = 0, icons = 0, button = 0;
    DrawList list;
    Frame frame{1280, 720};

    Stage() {
        // Background art at the reference resolution, opaque: gradient with bands.
        std::vector<Rgba8> bg(1920 * 1080);
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x)
                bg[size_t(y) * 1920 + size_t(x)] =
                    Pack(uint32_t(40 + y / 12), uint32_t(30 + (x / 40 % 2) * 20), uint32_t(90 + x / 30), 255);
        background = textures.Create("bg", 1920, 1080, std::move(bg));
        // Character parts: 4 x 4 cells of 128 px, each an ellipse with soft edges on transparency.
        parts = textures.Create("parts", 512, 512, Blobs(512, 128));
        icons = textures.Create("icons", 512, 512, Blobs(512, 128));
        std::vector<Rgba8> btn(64 * 64, Pack(200, 120, 40, 255));
        for (int i = 0; i < 64; ++i) btn[size_t(i)] = btn[size_t(63 * 64 + i)] = 0;
        button = textures.Create("button", 64, 64, std::move(btn));
        auto f = Font::LoadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (f) font = std::move(*f);
    }

    static std::vector<Rgba8> Blobs(int size, int cell) {
        std::vector<Rgba8> px(size_t(size) * size_t(size), 0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float cx = float(x % cell) - cell / 2.f + 0.5f, cy = float(y % cell) - cell / 2.f + 0.5f;
                float d = std::sqrt(cx * cx / 0.9f + cy * cy) / (cell * 0.46f);
                if (d >= 1) continue;
                uint32_t a = d > 0.92f ? uint32_t((1 - d) / 0.08f * 255) : 255;
                uint32_t k = (x / cell + y / cell * 4) * 13 % 200 + 40;
                px[size_t(y) * size_t(size) + size_t(x)] =
                    Pack(k * a / 255, (255 - k) * a / 255, (d > 0.7f ? 220 : 60) * a / 255, a);
            }
        return px;
    }

    void Quad(TextureId tex, Vec2 centre, Vec2 size, float degrees, Rect uv, Rgba8 color) {
        Affine2 m = Affine2::TRS(centre, degrees, {1, 1});
        Vec2 h = size * 0.5f;
        Vec2 p[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
        Vec2 t[4] = {{uv.x, uv.y}, {uv.xMax(), uv.y}, {uv.xMax(), uv.yMax()}, {uv.x, uv.yMax()}};
        DrawVertex q[4];
        for (int i = 0; i < 4; ++i) q[i] = {m.Apply(p[i]), t[i], color};
        list.AddQuad(tex, {}, q);
    }

    // What a stage frame draws; `phase` animates the characters so nothing repeats.
    enum Layer { kBackground = 1, kCharacters = 2, kPalette = 4, kUi = 8, kAll = 15 };
    void Build(float phase, int layers = kAll) {
        list.Clear();
        if (layers & kBackground) Quad(background, {640, 360}, {1280, 720}, 0, {0, 0, 1, 1}, 0xFFFFFFFFu);
        for (int c = 0; c < 7 && (layers & kCharacters);
             ++c) {  // seven performers of twelve parts, about 170 x 260 px each
            Vec2 base{110.f + 176.f * float(c), 330};
            for (int p = 0; p < 12; ++p) {
                float angle = 25.f * std::sin(phase * 3 + float(c + p));
                Vec2 offset{float(p % 3 - 1) * 45.f, float(p / 3) * 55.f - 80.f};
                Rect uv{float(p % 4) * 0.25f, float(p / 4 % 4) * 0.25f, 0.25f, 0.25f};
                Quad(parts, base + offset, {84, 84}, angle, uv, 0xFFFFFFFFu);
            }
        }
        if (layers & kPalette) Palette();
        if (layers & kUi) Ui();
    }
    void Palette() {
        ClipRect palette{0, 560, 1280, 720};
        list.AddRect(palette, {0, 560, 1280, 160}, Color{0, 0, 0, 0.55f});
        for (int i = 0; i < 16; ++i) {  // 128 px art at 2/3 scale
            Rect uv{float(i % 4) * 0.25f, float(i / 4) * 0.25f, 0.25f, 0.25f};
            Quad(icons, {52.f + 78.f * float(i), 640}, {85.3f, 85.3f}, 0, uv, 0xFFFFFFFFu);
        }
    }
    void Ui() {
        for (int b = 0; b < 4; ++b) {  // buttons with labels
            Rect r{24.f + 110.f * float(b), 16, 96, 48};
            Quad(button, {r.x + 48, r.y + 24}, {96, 48}, 0, {0, 0, 1, 1}, 0xFFFFFFFFu);
            if (font)
                DrawText(list, textures, *font, b % 2 ? "Reset" : "Mute", r,
                         {.pixelSize = 20, .alignH = TextAlignH::Center, .alignV = TextAlignV::Middle});
        }
        if (font) {
            DrawText(list, textures, *font, "Level 3 - Beat Party", {440, 16, 400, 40},
                     {.pixelSize = 32, .color = Color::Rgb8(255, 230, 120), .alignH = TextAlignH::Center});
            DrawText(list, textures, *font, "00:07", {1100, 16, 160, 40},
                     {.pixelSize = 28, .alignH = TextAlignH::Right});
            DrawText(list, textures, *font, "Drag a character onto a slot to start the mix.", {0, 520, 1280, 30},
                     {.pixelSize = 18, .alignH = TextAlignH::Center});
        }
    }
};

// Args: which layers to draw (Stage::Layer bits; 15 is the full stage), and whether repeated
// scaled images may come from the resample cache (0 shows the cost of a frame that changes everything).
void BM_RasterFullStage(benchmark::State& state) {
    Stage stage;
    Rasterizer r;
    int layers = int(state.range(0));
    r.SetScaledCache(state.range(1) != 0);
    float phase = 0;
    stage.Build(phase, layers);
    r.Render(stage.list, stage.textures, stage.frame, Pack(0, 0, 0, 255));  // warm the glyph cache
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stage.Build(phase += 0.01f, layers);
        auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        r.Render(stage.list, stage.textures, stage.frame, Pack(0, 0, 0, 255));
        benchmark::DoNotOptimize(stage.frame.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_frame"] = seconds * 1000.0 / double(state.iterations());
    state.counters["triangles"] = r.stats().triangles;
    state.counters["rects"] = r.stats().rects;
    state.counters["Mpx"] = double(r.stats().pixels) / 1e6;
}
BENCHMARK(BM_RasterFullStage)
    ->ArgNames({"layers", "cache"})
    ->Args({Stage::kAll, 1})
    ->Args({Stage::kAll, 0})
    ->Args({Stage::kBackground, 1})
    ->Args({Stage::kCharacters, 1})
    ->Args({Stage::kPalette, 1})
    ->Args({Stage::kUi, 1})
    ->Unit(benchmark::kMillisecond);

// Building the draw list (quads and text layout) for the same stage.
void BM_BuildFullStageDrawList(benchmark::State& state) {
    Stage stage;
    float phase = 0;
    stage.Build(phase);
    for (auto _ : state) {
        stage.Build(phase += 0.01f);
        benchmark::DoNotOptimize(stage.list.vertices.data());
    }
}
BENCHMARK(BM_BuildFullStageDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace grooble

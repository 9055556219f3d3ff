// A synthetic full stage at 1280 x 720: a background, seven characters of twelve textured
// quads each, a palette of sixteen icons, texts and buttons. Measures one frame of the engine
// (update + draw list + raster) and, separately, the draw list and the raster alone, one
// drag move over the stage (the input phase: scene walk and raycasts, without the render) and
// what the keyboard focus adds while its ring shows.
#include <benchmark/benchmark.h>

#include "engine/render/PngCodec.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "engine/setup/Subsystems.h"

namespace grooble {
namespace {

struct Stage {
    Stage() : engine({.screenWidth = 1920, .screenHeight = 1080}) {
        renderer = &UiRenderer::Of(engine);
        EventSystem::Of(engine);
        std::vector<Rgba8> px(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t a = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 30 * 30 ? 255 : 0;
                px[size_t(y * 64 + x)] = PremultiplyStraight(uint8_t(x * 4), uint8_t(y * 4), 160, a);
            }
        sprite.texture = renderer->textures().Create("bench-part", 64, 64, px);
        sprite.rect = {0, 0, 64, 64};
        sprite.uv = {0, 0, 1, 1};

        GameObject& canvas = Rect("Canvas", nullptr, {}, {});
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<CanvasScaler>();
        Rect("Background", &canvas, {}, {1920, 1080}).AddComponent<Image>().color = Color::Rgb8(40, 30, 70);
        for (int c = 0; c < 7; ++c) {
            GameObject& slot = Rect("Slot", &canvas, {-780.f + 260 * c, 100}, {240, 420});
            slot.AddComponent<Image>().color = Color{1, 1, 1, 0.15f};
            for (int p = 0; p < 12; ++p) {
                GameObject& part = Rect("Part", &slot, {float((p % 3) - 1) * 50, float(p / 3) * 70 - 100}, {90, 90});
                part.transform().localRotation = float(p * 7);
                part.AddComponent<Image>().sprite = &sprite;
            }
            Text& t = Rect("Name", &slot, {0, -190}, {240, 40}).AddComponent<Text>();
            t.text = "Performer " + std::to_string(c + 1);
            t.fontSize = 28;
        }
        GameObject& palette = Rect("Palette", &canvas, {0, -420}, {1900, 200});
        palette.AddComponent<Image>().color = Color::Rgb8(20, 20, 30);
        for (int i = 0; i < 16; ++i) {
            GameObject& icon = Rect("Icon", &palette, {-870.f + 116 * i, 0}, {100, 100});
            icon.AddComponent<Image>().sprite = &sprite;
            icon.AddComponent<Button>();
        }
        for (int b = 0; b < 4; ++b) {
            GameObject& btn = Rect("Button", &canvas, {-800.f + 200 * b, 470}, {180, 80});
            Image& img = btn.AddComponent<Image>();
            img.color = Color::Rgb8(230, 120, 60);
            btn.AddComponent<Button>();
            Text& label = Rect("Label", &btn, {}, {180, 80}).AddComponent<Text>();
            label.text = "Reset";
            label.fontSize = 30;
        }
        Image& bar = Rect("Progress", &canvas, {600, 470}, {500, 30}).AddComponent<Image>();
        bar.type = Image::Type::Filled;
        bar.SetFillAmount(0.4f);
        engine.Frame(1.0 / 60);  // warm the glyph cache and the buffers
    }
    GameObject& Rect(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
        GameObject& g = engine.CreateObject({.name = name, .parent = parent, .rect = true});
        g.rect().anchoredPosition = pos;
        g.rect().sizeDelta = size;
        return g;
    }
    StandardEngine engine;
    UiRenderer* renderer;
    Sprite sprite;
};

void BM_StageFrame(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) stage.engine.Frame(1.0 / 60);
    state.counters["quads"] = double(stage.renderer->drawList().indices.size() / 6);
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond);

void BM_StageDrawList(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) benchmark::DoNotOptimize(stage.renderer->BuildDrawList().vertices.data());
}
BENCHMARK(BM_StageDrawList)->Unit(benchmark::kMillisecond);

void BM_StageRaster(benchmark::State& state) {
    Stage stage;
    const DrawList& list = stage.renderer->BuildDrawList();
    Frame frame(1280, 720);
    Rasterizer raster;
    for (auto _ : state) raster.Render(list, stage.renderer->textures(), frame, 0xFF000000u);
}
BENCHMARK(BM_StageRaster)->Unit(benchmark::kMillisecond);

// Asks what is under the pointer on every drag move, as the game's draggable does to light
// the slot it would drop on.
class DropProbe : public Component, public IDragHandler {
public:
    void OnDrag(PointerEventData& e) override {
        hits.clear();
        EventSystem::Of(engine()).RaycastAll(e.position, hits);
    }
    std::vector<RaycastResult> hits;
};

void BM_StageDragMove(benchmark::State& state) {
    Stage stage;
    stage.renderer->autoRender = false;  // the input phase only
    GameObject* icon = stage.engine.FindByPath("Canvas/Palette/Icon");
    icon->AddComponent<DropProbe>();
    EventSystem& events = EventSystem::Of(stage.engine);
    stage.engine.QueuePointer({.phase = PointerPhase::Down, .position = {90, 120}});  // on the first icon
    stage.engine.Frame(1.0 / 60);
    const uint64_t builds = events.sceneBuilds(), raycasts = events.raycasts();
    int64_t moves = 0;
    for (auto _ : state) {
        const float x = moves % 2 ? 600.f : 610.f;
        stage.engine.QueuePointer({.phase = PointerPhase::Move, .position = {x, 500}});
        stage.engine.Frame(1.0 / 60);
        ++moves;
    }
    state.counters["walks/move"] = double(events.sceneBuilds() - builds) / double(moves);
    state.counters["raycasts/move"] = double(events.raycasts() - raycasts) / double(moves);
}
BENCHMARK(BM_StageDragMove)->Unit(benchmark::kMicrosecond);

// Keyboard play: what the focus costs while its ring shows. Every frame then walks the scene
// for the targets (and raycasts each one's centre) before the keys are handled.
void BM_StageFocusTargets(benchmark::State& state) {
    Stage stage;
    KeyboardFocus& focus = KeyboardFocus::Of(stage.engine);
    size_t targets = 0;
    for (auto _ : state) targets = focus.Targets().size();
    state.counters["targets"] = double(targets);
}
BENCHMARK(BM_StageFocusTargets)->Unit(benchmark::kMicrosecond);

void BM_StageFrameWithFocusRing(benchmark::State& state) {
    Stage stage;
    KeyboardFocus& focus = KeyboardFocus::Of(stage.engine);
    focus.Move(FocusDirection::Up);  // onto the palette; the ring shows
    for (auto _ : state) stage.engine.Frame(1.0 / 60);
    state.counters["ring"] = focus.visible() ? 1 : 0;
}
BENCHMARK(BM_StageFrameWithFocusRing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grooble

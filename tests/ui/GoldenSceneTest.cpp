// Golden image of a small UI scene rendered through the UI renderer at 320 x 180: simple,
// sliced and filled images, a radial fill, text, and nested canvases sorted by order.
// After an intended change, regenerate the reference with
//   GROOBLE_UPDATE_GOLDEN=1 build/<dir>/tests/ui/ui_tests --gtest_filter='UiGolden*'
// and look at the PNG before committing it. To only look at the scene, write a screenshot:
//   GROOBLE_UI_SCREENSHOT=/tmp/ui_scene.png build/<dir>/tests/ui/ui_tests --gtest_filter='UiGolden.Scene*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/PngCodec.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

namespace fs = std::filesystem;

class UiGolden : public UiFixture {
protected:
    void SetUp() override {
        renderer = &UiRenderer::Of(engine);
        renderer->settings() = {.width = 320, .height = 180, .clearColor = Color::Rgb8(24, 24, 40)};
        // A 16 x 16 sprite: a white frame 4 px wide around a checker, for the sliced image.
        std::vector<Rgba8> px(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool border = x < 4 || y < 4 || x >= 12 || y >= 12;
                px[size_t(y * 16 + x)] = border ? PackPremultiplied(Color::Rgb8(230, 230, 230))
                                                : ((x + y) % 2 ? PackPremultiplied(Color::Rgb8(200, 80, 40))
                                                               : PackPremultiplied(Color::Rgb8(40, 80, 200)));
            }
        sprite.texture = renderer->textures().Create("golden-frame", 16, 16, px);
        sprite.rect = {0, 0, 16, 16};
        sprite.uv = {0, 0, 1, 1};
        sprite.border = {4, 4, 4, 4};

        GameObject& canvas = MakeCanvas("Canvas", 0);
        Image& bg = MakeImage("Background", canvas, {}, {1800, 1000});
        bg.color = Color::Rgb8(40, 50, 70);
        Image& simple = MakeImage("Simple", canvas, {-700, 300}, {200, 200});
        simple.sprite = &sprite;
        Image& sliced = MakeImage("Sliced", canvas, {-250, 300}, {500, 160});
        sliced.sprite = &sprite;
        sliced.type = Image::Type::Sliced;
        sliced.color = Color::Rgb8(255, 220, 160);
        Image& barBack = MakeImage("BarBack", canvas, {0, -50}, {1200, 60});
        barBack.color = Color::Rgb8(20, 20, 20);
        Image& bar = MakeImage("Bar", canvas, {0, -50}, {1200, 60});
        bar.type = Image::Type::Filled;
        bar.SetFillAmount(0.6f);
        bar.color = Color::Rgb8(60, 200, 90);
        Image& radial = MakeImage("Radial", canvas, {600, 300}, {240, 240});
        radial.type = Image::Type::Filled;
        radial.fillMethod = Image::FillMethod::Radial360;
        radial.fillOrigin = Image::FillOrigin::Top;
        radial.SetFillAmount(0.7f);
        radial.color = Color::Rgb8(240, 190, 40);
        Text& text = MakeRect("Title", canvas, {0, -180}, {1600, 160}).AddComponent<Text>();
        text.text = "Grooble Mix \xC3\xA9t\xC3\xA9";
        text.fontSize = 100;
        text.color = Color::White();

        // Nested sorting: the red square sits in a canvas of order 5 and covers the blue one
        // from a root canvas of order 3, although the blue canvas comes later in the hierarchy.
        GameObject& nested = MakeCanvas("Nested", 5, &canvas);
        MakeImage("Red", nested, {-500, -380}, {240, 240}).color = Color{0.9f, 0.2f, 0.2f, 1};
        GameObject& other = MakeCanvas("Other", 3);
        MakeImage("Blue", other, {-380, -330}, {240, 240}).color = Color{0.2f, 0.3f, 0.9f, 1};
        MakeImage("Glass", other, {-300, -420}, {240, 120}).color = Color{1, 1, 1, 0.4f};
    }
    UiRenderer* renderer = nullptr;
    Sprite sprite;
};

TEST_F(UiGolden, SceneMatchesReferencePng) {
    const Frame& frame = renderer->RenderFrame();
    if (const char* shot = std::getenv("GROOBLE_UI_SCREENSHOT"); shot && *shot) {
        EXPECT_EQ(frame.SavePng(shot), "");
    }
    const std::string reference = std::string(GROOBLE_SOURCE_DIR) + "/tests/ui/golden/ui_scene.png";
    if (const char* update = std::getenv("GROOBLE_UPDATE_GOLDEN"); update && *update == '1') {
        fs::create_directories(fs::path(reference).parent_path());
        ASSERT_EQ(frame.SavePng(reference), "");
        GTEST_SKIP() << "wrote " << reference;
    }
    auto ref = DecodePngFile(reference);
    ASSERT_TRUE(ref) << ref.error << " (regenerate with GROOBLE_UPDATE_GOLDEN=1)";
    Frame expected(ref->width, ref->height);
    std::copy(ref->pixels.begin(), ref->pixels.end(), expected.data());
    if (frame.Hash() != expected.Hash()) {
        std::string actual = (fs::temp_directory_path() / "grooble_ui_scene_actual.png").string();
        frame.SavePng(actual);
        FAIL() << "frame differs from " << reference << "; actual frame written to " << actual
               << ". If the change is intended, regenerate with GROOBLE_UPDATE_GOLDEN=1.";
    }
}

TEST_F(UiGolden, SortingAndLayoutShowInThePixels) {
    const Frame& f = renderer->RenderFrame();
    auto at = [&](float sx, float sy) {  // screen pixels -> frame pixel colour
        uint8_t c[4];
        UnpremultiplyToStraight(f.At(int(sx / 6), int((1080 - sy) / 6)), c);
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    // Where red (order 5) and blue (order 3) overlap, red wins.
    auto overlap = at(960 - 440, 540 - 350);
    EXPECT_GT(overlap[0], 200);
    EXPECT_LT(overlap[2], 80);
    // The bar is filled to 60 % from the left: green at 50 %, dark at 70 %.
    EXPECT_GT(at(360 + 1200 * 0.5f, 490)[1], 150);
    EXPECT_LT(at(360 + 1200 * 0.7f, 490)[1], 40);
}

TEST_F(UiGolden, ScreenshotWritesThePng) {
    std::string path = (fs::temp_directory_path() / "grooble_ui_screenshot.png").string();
    fs::remove(path);
    ASSERT_EQ(renderer->Screenshot(path), "");
    auto png = DecodePngFile(path);
    ASSERT_TRUE(png) << png.error;
    EXPECT_EQ(png->width, 320);
    EXPECT_EQ(png->height, 180);
    fs::remove(path);
}

TEST_F(UiGolden, RenderPhaseDrawsEveryFrame) {
    engine.Frame(kFrame);
    EXPECT_EQ(renderer->frame().width(), 320);
    EXPECT_GT(renderer->drawList().commands.size(), 0u);
    EXPECT_EQ(renderer->rasterStats().missingTexture, 0u);
}

// A GPU presenter that records what it is handed; with `draws` false it declines.
struct RecordingGpuPresenter : IFramePresenter {
    bool draws = true;
    int lists = 0, frames = 0;
    size_t commands = 0;
    int width = 0, height = 0;
    void Present(const Frame&) override { ++frames; }
    bool PresentDrawList(const DrawList& list, const TextureStore&, const RenderSettings& s) override {
        if (!draws) return false;
        ++lists;
        commands = list.commands.size();
        width = s.width;
        height = s.height;
        return true;
    }
};

TEST_F(UiGolden, GpuPresenterDrawsTheListAndScreenshotsStayRasterized) {
    const uint64_t reference = renderer->RenderFrame().Hash();  // no presenter: the rasterizer
    const uint64_t rastered = renderer->rasterFrames();
    RecordingGpuPresenter gpu;
    renderer->SetPresenter(&gpu);

    engine.Frame(kFrame);
    EXPECT_EQ(gpu.lists, 1);
    EXPECT_EQ(gpu.frames, 0) << "the GPU path is not also handed a rasterized frame";
    EXPECT_EQ(renderer->rasterFrames(), rastered) << "no software raster while the GPU draws";
    EXPECT_EQ(gpu.commands, renderer->drawList().commands.size());
    EXPECT_EQ(gpu.width, 320);
    EXPECT_EQ(gpu.height, 180);

    // A requested screenshot is the rasterizer's frame, shown through Present for that frame.
    const std::string path = (fs::temp_directory_path() / "grooble_ui_gpu_shot.png").string();
    renderer->RequestScreenshot(path);
    engine.Frame(kFrame);
    EXPECT_EQ(gpu.lists, 1);
    EXPECT_EQ(gpu.frames, 1);
    auto png = DecodePngFile(path);
    ASSERT_TRUE(png) << png.error;
    Frame shot(png->width, png->height);
    std::copy(png->pixels.begin(), png->pixels.end(), shot.data());
    EXPECT_EQ(shot.Hash(), reference);
    fs::remove(path);

    // The next frame goes back to the GPU; a presenter that declines gets rasterized frames.
    engine.Frame(kFrame);
    EXPECT_EQ(gpu.lists, 2);
    gpu.draws = false;
    engine.Frame(kFrame);
    EXPECT_EQ(gpu.frames, 2);
    EXPECT_EQ(renderer->frame().Hash(), reference);
    renderer->SetPresenter(nullptr);
}

// With presentOnlyChanges, a frame goes to the presenter only when it would look different.
struct ChangeCase {
    const char* name;
    void (*change)(Engine&, UiRenderer&);
    bool presented;
};
class UiPresentOnlyChanges : public UiGolden, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(UiPresentOnlyChanges, PresentsAFrameOnlyWhenItLooksDifferent) {
    RecordingGpuPresenter gpu;
    renderer->SetPresenter(&gpu);
    renderer->presentOnlyChanges = true;
    engine.Frame(kFrame);
    ASSERT_EQ(gpu.lists, 1) << "the first frame is always drawn";
    engine.Frame(kFrame);
    ASSERT_EQ(gpu.lists, 1) << "an unchanged frame is not";
    EXPECT_TRUE(renderer->lastFrameUnchanged());
    GetParam().change(engine, *renderer);
    engine.Frame(kFrame);
    EXPECT_EQ(gpu.lists, GetParam().presented ? 2 : 1);
    EXPECT_EQ(renderer->lastFrameUnchanged(), !GetParam().presented);
    renderer->SetPresenter(nullptr);
}

Image& Part(Engine& e, const char* name) { return *e.FindByPath(std::string("Canvas/") + name)->GetComponent<Image>(); }

INSTANTIATE_TEST_SUITE_P(
    Changes, UiPresentOnlyChanges,
    ::testing::Values(
        ChangeCase{"Nothing", [](Engine&, UiRenderer&) {}, false},
        // 1920 reference units over 320 pixels: 0.6 units is a tenth of a pixel, 30 units five.
        ChangeCase{"SubPixelMove",
                   [](Engine& e, UiRenderer&) { Part(e, "Simple").transform().anchoredPosition.x += 0.6f; }, false},
        ChangeCase{"Move", [](Engine& e, UiRenderer&) { Part(e, "Simple").transform().anchoredPosition.x += 30; },
                   true},
        ChangeCase{"Colour", [](Engine& e, UiRenderer&) { Part(e, "Simple").color = Color::Rgb8(10, 200, 10); }, true},
        ChangeCase{"FillCreeps", [](Engine& e, UiRenderer&) { Part(e, "Bar").SetFillAmount(0.6002f); }, false},
        ChangeCase{"FillMoves", [](Engine& e, UiRenderer&) { Part(e, "Bar").SetFillAmount(0.7f); }, true},
        ChangeCase{"Hidden", [](Engine& e, UiRenderer&) { Part(e, "Simple").gameObject().SetActive(false); }, true},
        ChangeCase{"TexturePixels",
                   [](Engine& e, UiRenderer& r) {
                       const TextureId id = Part(e, "Simple").sprite->texture;
                       r.textures().GetMutable(id)->pixels[5 * 16 + 5] = PackPremultiplied(Color::Rgb8(0, 255, 0));
                       r.textures().Refresh(id);
                   },
                   true},
        ChangeCase{"Resized", [](Engine&, UiRenderer& r) { r.settings().width = 480; }, true},
        ChangeCase{"Uncovered", [](Engine&, UiRenderer& r) { r.ForceNextPresent(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace grooble::testing

// Canvas fitting at the listed screen sizes and the camera zoom steps.
#include <gtest/gtest.h>

#include "engine/ui/CanvasScaler.h"
#include "game/ui/AutoScalerCanvas.h"
#include "game/ui/AutoScalerCanvasImage.h"
#include "game/ui/CameraGamePlay.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

struct FitCase {
    int w, h;
    float match;
    bool widened;
};
class Fit : public ::testing::TestWithParam<FitCase> {};
TEST_P(Fit, ChoosesTheMatchAndWidensTallScreens) {
    auto [w, h, match, widened] = GetParam();
    Engine engine({.screenWidth = w, .screenHeight = h});
    engine.screen().width = w;
    engine.screen().height = h;
    GameObject& canvas = engine.CreateObject({.name = "Canvas", .active = false, .rect = true});
    canvas.AddComponent<CanvasScaler>().matchWidthOrHeight = 0.5f;
    canvas.AddComponent<AutoScalerCanvas>();
    GameObject& image = engine.CreateObject({.name = "Image", .parent = &canvas, .rect = true});
    image.AddComponent<AutoScalerCanvasImage>();
    canvas.SetActive(true);
    EXPECT_EQ(canvas.GetComponent<CanvasScaler>()->matchWidthOrHeight, match);
    EXPECT_EQ(image.transform().localScale, (widened ? Vec3{1.2f, 1, 1} : Vec3{1, 1, 1}));
}
INSTANTIATE_TEST_SUITE_P(Screens, Fit, ::testing::Values(
    FitCase{1080, 2160, 0, true}, FitCase{1536, 2048, 1, false}, FitCase{1080, 1920, 0, false},
    FitCase{1170, 2532, 0, true}, FitCase{1920, 1080, 1, false}));

class Zoom : public UiFixture {
protected:
    Zoom() {
        GameObject& camObj = engine.CreateObject({.name = "Main Camera"});
        cam = &camObj.AddComponent<Camera>();
        cam->orthographicSize = 13;
        ctl = &camObj.AddComponent<CameraGamePlay>();
        ctl->cameraMain = cam;
    }
    Camera* cam;
    CameraGamePlay* ctl;
};

TEST_F(Zoom, GrowsLinearlyAndEndsJustAboveTheTarget) {
    constexpr double kFps = 1.0 / 60;
    engine.Frame(kFps);
    ctl->OnZoomCamera(17, {0, 0, -10}, 0.75f);
    float before = cam->orthographicSize;
    engine.Frame(kFps);
    float perFrame = cam->orthographicSize - before;
    EXPECT_NEAR(perFrame, 4 * (1 / 60.f) / 0.75f, 1e-4);  // about 0.089
    engine.Advance(1.5, kFps);
    EXPECT_GT(cam->orthographicSize, 17);
    EXPECT_LT(cam->orthographicSize, 17 + perFrame + 1e-4);
    Vec3 p = cam->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, -10, 1e-4);
}

TEST_F(Zoom, TargetNotLargerMovesButKeepsTheSize) {
    ctl->OnZoomCamera(13, {1, 2, -10}, 0.5f);
    engine.Advance(1, 1.0 / 60);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 13);
    EXPECT_NEAR(cam->transform().position().x, 1, 1e-4);
}

TEST_F(Zoom, ResetFramesTheMonsterModeOnly) {
    cam->transform().localPosition = {5, 5, -10};
    ctl->OnResetCamera(CameraType::ModeMixMusic);
    EXPECT_EQ(cam->transform().position(), (Vec3{5, 5, -10}));
    EXPECT_EQ(cam->orthographicSize, 13);
    cam->orthographicSize = 20;
    ctl->OnResetCamera(CameraType::ModeMixMonsters);
    EXPECT_EQ(cam->transform().position(), (Vec3{0, 4, -10}));
    EXPECT_EQ(cam->orthographicSize, 13);
}

}  // namespace
}  // namespace grooble::testing

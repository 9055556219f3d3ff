// Canvas fitting at the listed screen sizes, panels kept inside the canvas, and the camera
// zoom steps.
#include <gtest/gtest.h>

#include "engine/ui/CanvasScaler.h"
#include "engine/setup/Subsystems.h"
#include "game/ui/AutoScalerCanvas.h"
#include "game/ui/AutoScalerCanvasImage.h"
#include "game/ui/CameraGamePlay.h"
#include "game/ui/KeepInsideCanvas.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

// Runs the game's canvas and camera components inside a real engine and compares the values they
// write with worked-out results. The fit cases each build an engine of their own at the listed
// screen size, while the panel and zoom tests use the fixture's engine. Objects in the
// table-driven tests are assembled inactive and then activated, so the components start with the
// whole hierarchy in place. Tests of changes over time drive the engine by frames and read the
// result afterwards.
struct FitCase {
    int w, h;
    float match;
    bool widened;
};
class Fit : public ::testing::TestWithParam<FitCase> {};
TEST_P(Fit, ChoosesTheMatchAndWidensTallScreens) {
    auto [w, h, match, widened] = GetParam();
    StandardEngine engine({.screenWidth = w, .screenHeight = h});
    engine.screen().width = w;
    engine.screen().height = h;
    GameObject& canvas = engine.CreateObject({.name = "Canvas", .active = false, .rect = true});
    // The starting value 0.5 is none of the expected results, so a pass means AutoScalerCanvas
    // really wrote the match.
    canvas.AddComponent<CanvasScaler>().matchWidthOrHeight = 0.5f;
    canvas.AddComponent<AutoScalerCanvas>();
    GameObject& image = engine.CreateObject({.name = "Image", .parent = &canvas, .rect = true});
    image.AddComponent<AutoScalerCanvasImage>();
    canvas.SetActive(true);
    EXPECT_EQ(canvas.GetComponent<CanvasScaler>()->matchWidthOrHeight, match);
    EXPECT_EQ(image.transform().localScale, (widened ? Vec3{1.2f, 1, 1} : Vec3{1, 1, 1}));
}
// Height over width separates the rows: 2 and about 2.16 match the width and widen the image,
// about 1.78 matches the width without widening, and about 1.33 and 0.56 match the height.
INSTANTIATE_TEST_SUITE_P(Screens, Fit,
                         ::testing::Values(FitCase{1080, 2160, 0, true}, FitCase{1536, 2048, 1, false},
                                           FitCase{1080, 1920, 0, false}, FitCase{1170, 2532, 0, true},
                                           FitCase{1920, 1080, 1, false}));

// A panel (with a child reaching `childRight` units past its right edge) placed at `placed`
// on the 1920 x 1080 canvas, kept 16 units inside.
struct InsideCase {
    // Also used as the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    Vec2 placed, size;
    float childRight;
    Vec2 expected;
};
class Inside : public UiFixture, public ::testing::WithParamInterface<InsideCase> {};
TEST_P(Inside, MovesAsLittleAsItTakes) {
    const InsideCase c = GetParam();
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& panel = MakeRect("Panel", canvas, c.placed, c.size);
    panel.SetActive(false);
    // The child's left edge touches the panel's right edge: for a 200 wide panel and a reach of
    // 100 its centre is at 150 and it spans 100 to 200. A reach of 0 leaves a child without width
    // that changes nothing.
    MakeRect("Child", panel, {c.size.x / 2 + c.childRight / 2, 0}, {c.childRight, 20});
    panel.AddComponent<KeepInsideCanvas>();
    panel.SetActive(true);
    EXPECT_EQ(panel.rect().anchoredPosition, c.expected);
}
// The canvas reaches from -960 to 960 and -540 to 540, less the 16 unit margin. Off the left: -944
// + 100 = -844. With the child, the right end lies 200 from the centre, so 944 - 200 = 744. Off
// the top: 524 - 50 = 474. The 2000 wide panel cannot fit, so its left edge wins: -944 + 1000 =
// 56.
INSTANTIATE_TEST_SUITE_P(
    Panels, Inside,
    ::testing::Values(InsideCase{"Inside", {0, 0}, {200, 100}, 0, {0, 0}},
                      InsideCase{"OffTheLeft", {-900, 0}, {200, 100}, 0, {-844, 0}},
                      InsideCase{"ChildOffTheRight", {800, 0}, {200, 100}, 100, {744, 0}},
                      InsideCase{"OffTheTop", {0, 500}, {200, 100}, 0, {0, 474}},
                      InsideCase{"OffTheBottomLeftCorner", {-900, -520}, {200, 100}, 0, {-844, -474}},
                      InsideCase{"WiderThanTheCanvasKeepsItsLeftEdgeIn", {300, 0}, {2000, 100}, 0, {56, 0}}),
    [](const ::testing::TestParamInfo<InsideCase>& i) { return std::string(i.param.name); });

// A plain TEST_F on the parameterised fixture, so GetParam() must not be called here.
TEST_F(Inside, FollowsTheScreenFromWhereItWasPlaced) {
    GameObject& canvas = MakeCanvas("Canvas");  // matches the width: a lower screen is a lower canvas
    GameObject& panel = MakeRect("Panel", canvas, {0, 300}, {200, 100});
    panel.AddComponent<KeepInsideCanvas>();
    EXPECT_EQ(panel.rect().anchoredPosition, (Vec2{0, 300}));
    engine.screen().height = 720;  // canvas 1920 x 720: top edge at 360
    engine.Frame(kFrame);
    // The top limit is 360 - 16 = 344, less half the panel's height: 294.
    EXPECT_EQ(panel.rect().anchoredPosition, (Vec2{0, 294}));
    engine.screen().height = 1080;
    engine.Frame(kFrame);
    // Coming back to 300 needs the original placement to be remembered; clamping the last position
    // again would leave the panel at 294.
    EXPECT_EQ(panel.rect().anchoredPosition, (Vec2{0, 300}));
}

class Zoom : public UiFixture {
protected:
    // The controller's camera reference is set by hand. The size of 13 is the starting point for
    // the zoom sums and also the value a reset is expected to restore.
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
    // Read after the zoom is requested, so the difference covers exactly one frame of growth.
    float before = cam->orthographicSize;
    engine.Frame(kFps);
    float perFrame = cam->orthographicSize - before;
    EXPECT_NEAR(perFrame, 4 * (1 / 60.f) / 0.75f, 1e-4);  // about 0.089
    // Twice the zoom's duration, leaving time to finish. Growth stops on the step that passes 17,
    // so the final size exceeds the target by no more than one step.
    engine.Advance(1.5, kFps);
    EXPECT_GT(cam->orthographicSize, 17);
    EXPECT_LT(cam->orthographicSize, 17 + perFrame + 1e-4);
    Vec3 p = cam->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, -10, 1e-4);
}

TEST_F(Zoom, TargetNotLargerMovesButKeepsTheSize) {
    // The target equals the current size, so there is nothing to grow, yet the move still has to
    // happen.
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
    // Moved away from 13 first; otherwise the size check after the reset would pass without any
    // change.
    cam->orthographicSize = 20;
    ctl->OnResetCamera(CameraType::ModeMixMonsters);
    EXPECT_EQ(cam->transform().position(), (Vec3{0, 4, -10}));
    EXPECT_EQ(cam->orthographicSize, 13);
}

}  // namespace
}  // namespace grooble::testing

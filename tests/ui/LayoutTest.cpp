// Rect layout inside canvases, the canvas scaler, and which objects the UI raycast returns
// in which order.
#include <gtest/gtest.h>

#include "engine/ui/LayoutGroup.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

// Each test builds a small scene with the MakeCanvas, MakeRect and MakeImage helpers and then
// reads back world positions, scale factors or hit names. Anchor and scaler rules run from tables,
// one row per case, while layout groups and raycasts are written as separate scenes. Expected
// positions are screen pixels with the origin at the bottom left, so on the 1920 x 1080 screen an
// unshifted centred object sits at (960, 540). The raycast tests share HitNames, which turns a hit
// list into names so that membership and order are checked in one comparison.
struct AnchorCase {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // screen pixels (canvas at scale 1 on 1920 x 1080)
};
class AnchorLayout : public UiFixture, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(AnchorLayout, PlacesRectOnScreen) {
    const AnchorCase& c = GetParam();
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& g = MakeRect("R", canvas, c.anchoredPosition, c.sizeDelta);
    // Anchors and pivot are replaced after the rect was created with its position and size, so the
    // values read below have to come from the current settings, not from those at creation.
    g.rect().anchorMin = c.anchorMin;
    g.rect().anchorMax = c.anchorMax;
    g.rect().pivot = c.pivot;
    Rect r = g.transform().rect();
    // The rect is in the object's own space, and the matrix takes its two opposite corners to the
    // screen. Subtracting the corners gives the size only because nothing here is rotated.
    Affine2 m = g.transform().WorldMatrix();
    Vec2 lo = m.Apply({r.x, r.y}), hi = m.Apply({r.xMax(), r.yMax()});
    EXPECT_NEAR(lo.x, c.expected.x, 1e-3);
    EXPECT_NEAR(lo.y, c.expected.y, 1e-3);
    EXPECT_NEAR(hi.x - lo.x, c.expected.width, 1e-3);
    EXPECT_NEAR(hi.y - lo.y, c.expected.height, 1e-3);
}
// Size is the anchor span times the canvas size plus sizeDelta, and the lower corner is the anchor
// point plus the offset minus pivot times size. The top-right row gives 1920 + 0 - 1 * 100 = 1820
// and 1080 - 50 = 1030; the horizontally stretched row gives a width of 1920 - 80 = 1840.
INSTANTIATE_TEST_SUITE_P(Rects, AnchorLayout,
                         ::testing::Values(
                             // Centred anchors and pivot: a 100 x 50 box around the screen centre.
                             AnchorCase{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {910, 515, 100, 50}},
                             // Bottom-left anchor, bottom-left pivot, offset (10, 20).
                             AnchorCase{{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
                             // Top-right anchor with the pivot at the top-right corner: hangs inside the corner.
                             AnchorCase{{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50}, {1820, 1030, 100, 50}},
                             // Stretched horizontally with 40 units of inset, 200 high at the bottom.
                             AnchorCase{{0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {-80, 200}, {40, 0, 1840, 200}},
                             // Full stretch.
                             AnchorCase{{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1920, 1080}}));

struct ScalerCase {
    int w, h;
    float match;
    float scale;
};
class Scaler : public ::testing::TestWithParam<ScalerCase> {};
// A match of 0 follows the width ratio and 1 the height ratio. Between them the logarithms are
// blended: 2880 x 1080 has ratios 1.5 and 1, so a match of 0.5 gives the square root of 1.5, about
// 1.2247, where a linear blend would give 1.25.
TEST_P(Scaler, BlendsWidthAndHeightInLogSpace) {
    auto [w, h, match, scale] = GetParam();
    // The scaler stands alone with its default reference size, and the table depends on that
    // default being 1920 x 1080.
    CanvasScaler s;
    s.matchWidthOrHeight = match;
    EXPECT_NEAR(s.ScaleFor(w, h), scale, 1e-4);
}
INSTANTIATE_TEST_SUITE_P(Screens, Scaler,
                         ::testing::Values(ScalerCase{1920, 1080, 0, 1}, ScalerCase{1280, 720, 0, 2.f / 3},
                                           ScalerCase{1280, 720, 1, 2.f / 3}, ScalerCase{2880, 1080, 0, 1.5f},
                                           ScalerCase{2880, 1080, 1, 1}, ScalerCase{2880, 1080, 0.5f, 1.2247449f},
                                           ScalerCase{1440, 1080, 1, 1}, ScalerCase{1440, 1080, 0, 0.75f}));

class CanvasLayout : public UiFixture {};

TEST_F(CanvasLayout, ScaledCanvasKeepsReferenceUnits) {
    // The screen is resized before the canvas exists, and no frame runs before the scale is read.
    engine.screen().width = 1280;
    engine.screen().height = 720;
    GameObject& canvas = MakeCanvas("Canvas");
    EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->scaleFactor(), 2.f / 3);
    EXPECT_NEAR(canvas.transform().size().x, 1920, 1e-3);
    EXPECT_NEAR(canvas.transform().size().y, 1080, 1e-3);
    // A corner object 300 units in from the right edge lands 200 pixels in.
    GameObject& g = MakeRect("R", canvas, {-300, 0}, {10, 10});
    // Equal anchors keep the rect at its own 10 x 10 size. Its x is 1920 - 300 = 1620 canvas
    // units, and 1620 * 2/3 = 1080 pixels.
    g.rect().anchorMin = g.rect().anchorMax = {1, .5f};
    EXPECT_NEAR(g.transform().position().x, 1080, 1e-3);
}

TEST_F(CanvasLayout, HorizontalGroupPlacesChildrenLeftToRight) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& row = MakeRect("Row", canvas, {0, 0}, {1000, 100});
    auto& group = row.AddComponent<HorizontalLayoutGroup>();
    group.spacing = 10;
    group.padding.left = 5;
    GameObject& a = MakeRect("A", row, {}, {100, 100});
    GameObject& hidden = MakeRect("Hidden", row, {}, {100, 100});
    // An inactive child takes neither width nor spacing. If it counted, B would start 110 units
    // further right and the preferred width would grow by the same amount.
    hidden.SetActive(false);
    GameObject& b = MakeRect("B", row, {}, {50, 100});
    // Layout is requested by hand once all the children exist, because the positions are read
    // without running a frame.
    group.SetLayout();
    // Row spans x 460..1460 on screen; A starts after the padding, B after A and the spacing.
    EXPECT_NEAR(a.transform().position().x, 460 + 5 + 50, 1e-3);
    EXPECT_NEAR(b.transform().position().x, 460 + 5 + 100 + 10 + 25, 1e-3);
    // One gap for two visible children gives 165; the row's own width of 1000 plays no part.
    EXPECT_FLOAT_EQ(group.PreferredWidth(), 5 + 100 + 10 + 50);
}

TEST_F(CanvasLayout, GridWrapsRowsAtTheColumnCount) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& grid = MakeRect("Grid", canvas, {0, 0}, {500, 500});
    grid.rect().pivot = {0, 1};  // top-left at the canvas centre
    auto& g = grid.AddComponent<GridLayoutGroup>();
    g.cellSize = {100, 80};
    g.spacing = {10, 20};
    // Four cells would fit the 500 wide grid, since 4 * 100 + 3 * 10 = 430, so wrapping after
    // three shows that the count decides and not the width.
    g.constraintCount = 3;
    std::vector<GameObject*> cells;
    // The cells start at 1 x 1, so the expected centres hold only if the group applies cellSize.
    // Pointers are kept because all seven share one name.
    for (int i = 0; i < 7; ++i) cells.push_back(&MakeRect("Cell", grid, {}, {1, 1}));
    g.SetLayout();
    // Cell 4 is row 1, column 1: centre at (110 + 50, -(100 + 40)) from the grid's top-left.
    Vec3 p = cells[4]->transform().position();
    EXPECT_NEAR(p.x, 960 + 160, 1e-3);
    EXPECT_NEAR(p.y, 540 - 140, 1e-3);
    // Seven cells in columns of three need three rows, the last holding a single cell: 240 of
    // cells plus 40 of gaps is 280.
    EXPECT_FLOAT_EQ(g.PreferredHeight(), 3 * 80 + 2 * 20);
}

class Raycast : public UiFixture {
protected:
    // Takes a point in screen pixels and keeps the order in which RaycastAll lists its hits,
    // front-most first.
    std::vector<std::string> HitNames(Vec2 p) {
        std::vector<RaycastResult> hits;
        events->RaycastAll(p, hits);
        std::vector<std::string> names;
        for (auto& h : hits) names.push_back(h.gameObject->name());
        return names;
    }
};

TEST_F(Raycast, FrontMostFirstByCanvasOrderThenHierarchy) {
    GameObject& back = MakeCanvas("Back", 5);
    GameObject& front = MakeCanvas("Front", 10);
    MakeImage("Front.A", front, {}, {200, 200});
    MakeImage("Back.A", back, {}, {200, 200});
    MakeImage("Back.B", back, {}, {200, 200});  // later sibling: drawn over Back.A
    MakeImage("Back.Far", back, {500, 0}, {50, 50});
    // Canvas order decides first, 10 before 5, and hierarchy order only within one canvas.
    EXPECT_EQ(HitNames({960, 540}), (std::vector<std::string>{"Front.A", "Back.B", "Back.A"}));
    // Back.Far is 50 wide around x = 1460, outside the 200 wide images, which end at 1060.
    EXPECT_EQ(HitNames({1460, 540}), (std::vector<std::string>{"Back.Far"}));
    EXPECT_TRUE(HitNames({10, 10}).empty());
}

TEST_F(Raycast, NestedOverrideCanvasSortsByItsOwnOrder) {
    GameObject& root = MakeCanvas("Root", 0);
    GameObject& other = MakeCanvas("Other", 50);
    MakeImage("Other.A", other, {}, {100, 100});
    GameObject& nested = MakeCanvas("Nested", 100, &root);
    MakeImage("Nested.A", nested, {}, {100, 100});
    MakeImage("Root.A", root, {}, {100, 100});  // after the nested canvas in hierarchy
    EXPECT_EQ(HitNames({960, 540}), (std::vector<std::string>{"Nested.A", "Other.A", "Root.A"}));
    // Without its own order the nested canvas counts as part of Root, at order 0, so Other at 50
    // comes first. Inside Root the later sibling Root.A now lies over Nested.A. The next raycast
    // must see the change without a frame in between.
    nested.GetComponent<Canvas>()->overrideSorting = false;  // back into its parent's order
    EXPECT_EQ(HitNames({960, 540}), (std::vector<std::string>{"Other.A", "Root.A", "Nested.A"}));
}

TEST_F(Raycast, DisabledCanvasHidesEverythingBelowIt) {
    GameObject& loading = MakeCanvas("Loading", 20);
    MakeImage("Loading.Cover", loading, {}, {400, 400});
    GameObject& menu = MakeCanvas("Menu", 0);
    MakeImage("Menu.Button", menu, {}, {100, 100});
    // A covering image does not end the search: the button behind it is still listed.
    EXPECT_EQ(HitNames({960, 540}), (std::vector<std::string>{"Loading.Cover", "Menu.Button"}));
    // Only the Canvas component is switched off; the object and its image stay active.
    loading.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitNames({960, 540}), (std::vector<std::string>{"Menu.Button"}));
}

TEST_F(Raycast, SkipsNonTargetsInactiveAndDisabled) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("Target", canvas, {}, {100, 100});
    MakeImage("NotTarget", canvas, {}, {100, 100}).raycastTarget = false;
    MakeImage("Disabled", canvas, {}, {100, 100}).SetEnabled(false);
    GameObject& parent = MakeRect("Parent", canvas, {}, {100, 100});
    MakeImage("InInactive", parent, {}, {100, 100});
    // The image itself remains enabled and active, so it is its parent's state that has to exclude
    // it.
    parent.SetActive(false);
    EXPECT_EQ(HitNames({960, 540}), (std::vector<std::string>{"Target"}));
}

TEST_F(Raycast, FollowsScaleAndRotation) {
    GameObject& canvas = MakeCanvas("Canvas");
    Image& img = MakeImage("Rotated", canvas, {}, {200, 20});
    // The scale acts along the image's own x axis before the rotation, making the bar 400 long.
    // Its half length of 200 then points up, so 190 above the centre hits, while 190 to the side
    // is far beyond its half thickness of 10. Without the scale the half length would be 100 and
    // the first point would miss.
    img.transform().localRotation = 90;
    img.transform().localScale = {2, 1, 1};
    // Rotated by 90 degrees, the 400 x 20 bar stands upright.
    EXPECT_EQ(HitNames({960, 540 + 190}).size(), 1u);
    EXPECT_TRUE(HitNames({960 + 190, 540}).empty());
}

}  // namespace
}  // namespace grooble::testing

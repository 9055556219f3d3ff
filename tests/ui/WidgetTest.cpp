// Scroll view, image and text behaviour that the game relies on.
#include <gtest/gtest.h>

#include "engine/render/SpriteRegistry.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

class Scroll : public UiFixture {
protected:
    // A 400-unit viewport over 1000 units of content, the content's top at the viewport's top.
    Scroll() {
        GameObject& canvas = MakeCanvas("Canvas");
        GameObject& view = MakeImage("View", canvas, {}, {300, 400}).gameObject();
        view.AddComponent<RectMask2D>();
        scroll = &view.AddComponent<ScrollRect>();
        content = &MakeRect("Content", view, {}, {300, 1000});
        content->rect().anchorMin = content->rect().anchorMax = {0.5f, 1};
        content->rect().pivot = {0.5f, 1};
        scroll->content = content;
    }
    float Top() const { return content->transform().anchoredPosition.y; }
    ScrollRect* scroll;
    GameObject* content;
};

TEST_F(Scroll, NormalizedPositionSpansTheContent) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(Top(), 600, 1e-3);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(Top(), 300, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-5);
}

TEST_F(Scroll, DragMovesContentAndClampsAtTheEnds) {
    scroll->inertia = false;
    Drag({960, 500}, {960, 700});  // 200 px up
    EXPECT_NEAR(Top(), 200, 1e-3);
    Drag({960, 400}, {960, 300});  // back down past the top
    EXPECT_NEAR(Top(), 100, 1e-3);
    Drag({960, 360}, {960, 200});
    EXPECT_NEAR(Top(), 0, 1e-3);  // clamped: content top stays at the view top
}

TEST_F(Scroll, InertiaKeepsMovingAfterReleaseAndDecays) {
    Drag({960, 400}, {960, 520}, 4);
    float released = Top();
    engine.Frame(kFrame);
    float after1 = Top();
    for (int i = 0; i < 200; ++i) engine.Frame(kFrame);
    float settled = Top();
    EXPECT_GT(after1, released);
    EXPECT_GT(settled, after1);
    EXPECT_LE(settled, 600 + 1e-3);
    EXPECT_FLOAT_EQ(scroll->velocity.y, 0);
}

TEST_F(Scroll, ScaleFactorDividesTheDrag) {
    scroll->inertia = false;
    engine.screen().width = 2880;
    engine.screen().height = 1620;   // scale 1.5
    Drag({1440, 700}, {1440, 850});  // 150 px
    EXPECT_NEAR(Top(), 100, 1e-3);
}

class Images : public UiFixture {};

TEST_F(Images, NativeSizeAndFillClamp) {
    GameObject& canvas = MakeCanvas("Canvas");
    Image& img = MakeImage("I", canvas, {}, {10, 10});
    Sprite s;
    s.rect = {0, 0, 64, 32};
    img.sprite = &s;
    img.SetNativeSize();
    EXPECT_EQ(img.transform().size(), (Vec2{64, 32}));
    img.SetFillAmount(1.5f);
    EXPECT_EQ(img.fillAmount(), 1);
    img.SetFillAmount(-1);
    EXPECT_EQ(img.fillAmount(), 0);
}

// Area covered by an image's triangles in the draw list, frame pixels.
float CoveredArea(const DrawList& list) {
    float area = 0;
    for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
        Vec2 a = list.vertices[list.indices[i]].pos, b = list.vertices[list.indices[i + 1]].pos,
             c = list.vertices[list.indices[i + 2]].pos;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

struct FillCase {
    Image::FillMethod method;
    float amount;
};
class Fill : public UiFixture, public ::testing::WithParamInterface<FillCase> {};
TEST_P(Fill, CoversTheFilledShareOfTheRect) {
    GameObject& canvas = MakeCanvas("Canvas");
    Image& img = MakeImage("I", canvas, {}, {200, 200});
    img.type = Image::Type::Filled;
    img.fillMethod = GetParam().method;
    img.SetFillAmount(GetParam().amount);
    auto& r = UiRenderer::Of(engine);
    r.settings().width = 1920;
    r.settings().height = 1080;
    // On a square every radial amount covers its share of the area.
    EXPECT_NEAR(CoveredArea(r.BuildDrawList()), 200 * 200 * GetParam().amount, 1);
}
INSTANTIATE_TEST_SUITE_P(
    Methods, Fill,
    ::testing::Values(FillCase{Image::FillMethod::Horizontal, 0.3f}, FillCase{Image::FillMethod::Vertical, 0.75f},
                      FillCase{Image::FillMethod::Radial360, 0.25f}, FillCase{Image::FillMethod::Radial360, 0.5f},
                      FillCase{Image::FillMethod::Radial360, 0.875f}, FillCase{Image::FillMethod::Horizontal, 0}));

TEST_F(Images, SlicedKeepsBordersAndStretchesTheMiddle) {
    GameObject& canvas = MakeCanvas("Canvas");
    Image& img = MakeImage("I", canvas, {}, {400, 100});
    Sprite s;
    s.rect = {0, 0, 40, 40};
    s.uv = {0, 0, 1, 1};
    s.border = {10, 10, 10, 10};
    img.sprite = &s;
    img.type = Image::Type::Sliced;
    auto& r = UiRenderer::Of(engine);
    r.settings().width = 1920;
    r.settings().height = 1080;
    const DrawList& list = r.BuildDrawList();
    ASSERT_EQ(list.vertices.size(), 36u);  // nine quads
    // The top-left quad is 10 x 10 pixels and samples the sprite's top-left quarter-width.
    const DrawVertex* tl = &list.vertices[6 * 4];  // row j = 2 is the top row, i = 0
    EXPECT_NEAR(tl[1].pos.x - tl[0].pos.x, 10, 1e-3);
    EXPECT_NEAR(tl[3].pos.y - tl[0].pos.y, 10, 1e-3);
    EXPECT_NEAR(tl[1].uv.x, 0.25f, 1e-5);
    EXPECT_NEAR(tl[0].uv.y, 0, 1e-5);
}

TEST_F(Images, TextDrawsGlyphsInsideItsRect) {
    GameObject& canvas = MakeCanvas("Canvas");
    Text& t = MakeRect("T", canvas, {}, {400, 100}).AddComponent<Text>();
    t.text = "Mix \xC3\xA9";
    t.fontSize = 40;
    t.alignment = TextAnchor::MiddleCenter;
    auto& r = UiRenderer::Of(engine);
    r.settings().width = 1920;
    r.settings().height = 1080;
    ASSERT_NE(r.defaultFont(), nullptr);
    const DrawList& list = r.BuildDrawList();
    ASSERT_EQ(list.vertices.size(), 4u * 4);  // "Mix" and "é": four glyphs with bitmaps
    float x0 = 1e9f, x1 = -1e9f;
    for (auto& v : list.vertices) x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
    // Centred: equal margins left and right within a pixel or two of rounding.
    EXPECT_NEAR((x0 - 760) - (1160 - x1), 0, 3);
}

}  // namespace
}  // namespace grooble::testing

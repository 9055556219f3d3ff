// Keyboard focus: which element an arrow goes to, what counts as a target (reachable by a
// tap, interactable, shown), Enter as a tap, key handlers first, and the ring on top.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiRenderer.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

// A 3 x 3 grid of 100 x 100 cells, 200 apart (screen pixels, y up), numbered row by row from
// the top left, plus a wide bar under it.
std::vector<Rect> Grid() {
    std::vector<Rect> r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.push_back({float(col * 200), float(400 - row * 200), 100, 100});
    r.push_back({0, -300, 500, 100});  // 9: the bar
    return r;
}

struct StepCase {
    const char* what;
    int from;
    FocusDirection direction;
    int to;
};

class FocusStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(FocusStep, GoesToTheNearestInItsDirection) {
    const StepCase c = GetParam();
    const std::vector<Rect> rects = Grid();
    EXPECT_EQ(NextInDirection(rects[size_t(c.from)], rects, c.direction, c.from), c.to) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Grid, FocusStep,
    ::testing::Values(StepCase{"right along the row, not the diagonal", 4, FocusDirection::Right, 5},
                      StepCase{"left along the row", 4, FocusDirection::Left, 3},
                      StepCase{"up the column", 4, FocusDirection::Up, 1},
                      StepCase{"down the column", 4, FocusDirection::Down, 7},
                      StepCase{"nothing beyond the right edge", 5, FocusDirection::Right, -1},
                      StepCase{"nothing above the top row", 1, FocusDirection::Up, -1},
                      StepCase{"bottom row down reaches the wide bar", 8, FocusDirection::Down, 9},
                      StepCase{"the wide bar up goes to the column over its centre", 9, FocusDirection::Up, 7},
                      StepCase{"top left right", 0, FocusDirection::Right, 1}));

TEST(FocusStepEdges, EmptyAndOnlySelf) {
    const Rect r{0, 0, 10, 10};
    EXPECT_EQ(NextInDirection(r, {}, FocusDirection::Right), -1);
    EXPECT_EQ(NextInDirection(r, {r}, FocusDirection::Right, 0), -1);
    // A rect with the same centre is not "in a direction" of it.
    EXPECT_EQ(NextInDirection(r, {{-5, -5, 20, 20}}, FocusDirection::Up), -1);
}

// Three buttons in a row on a canvas (centres at screen x 560, 960, 1360; y 540), their clicks
// counted by name.
class Focus : public UiFixture {
protected:
    Focus() {
        UiRenderer::Of(engine);
        focus = &KeyboardFocus::Of(engine);
        canvas = &MakeCanvas("Canvas");
        for (auto [name, x] : {std::pair{"Left", -400.f}, {"Middle", 0.f}, {"Right", 400.f}}) {
            GameObject& g = MakeImage(name, *canvas, {x, 0}, {200, 100}).gameObject();
            auto& b = g.AddComponent<Button>();
            const std::string n = name;
            b.onClick.AddListener([this, n] { ++clicks[n]; });
            buttons[n] = &g;
        }
        // A picture without a click handler is no target.
        MakeImage("Picture", *canvas, {0, 300}, {200, 100});
    }
    void Key(const char* key) {
        engine.QueueKey({key, false});
        engine.Frame(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    std::string Focused() const { return focus->focused() ? focus->focused()->name() : "none"; }

    KeyboardFocus* focus = nullptr;
    GameObject* canvas = nullptr;
    std::map<std::string, GameObject*> buttons;
    std::map<std::string, int> clicks;
};

TEST_F(Focus, FirstArrowEntersFromTheEdgeItPointsAwayFrom) {
    Key("ArrowRight");
    EXPECT_EQ(Focused(), "Left");
    EXPECT_TRUE(focus->visible());
    focus->SetFocus(nullptr);
    Key("ArrowLeft");
    EXPECT_EQ(Focused(), "Right");
}

TEST_F(Focus, ArrowsWalkTheRowAndStopAtItsEnd) {
    Key("ArrowRight");
    Key("ArrowRight");
    EXPECT_EQ(Focused(), "Middle");
    Key("ArrowRight");
    Key("ArrowRight");
    EXPECT_EQ(Focused(), "Right");  // nothing further: it stays
    Key("ArrowUp");                 // the picture above is not a target
    EXPECT_EQ(Focused(), "Right");
}

TEST_F(Focus, EnterAndSpaceTapTheFocusedButtonOnly) {
    Key("ArrowRight");
    Key("ArrowRight");
    Key("Enter");
    Key(" ");
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Middle", 2}}));
    engine.QueueKey({"Enter", true});  // a held key does not tap again
    engine.Frame(kFrame);
    EXPECT_EQ(clicks["Middle"], 2);
}

TEST_F(Focus, HiddenAndNonInteractableButtonsAreSkipped) {
    buttons["Middle"]->SetActive(false);
    Key("ArrowRight");
    Key("ArrowRight");
    EXPECT_EQ(Focused(), "Right");
    buttons["Middle"]->SetActive(true);
    buttons["Middle"]->GetComponent<Button>()->interactable = false;
    Key("ArrowLeft");
    EXPECT_EQ(Focused(), "Left");
}

TEST_F(Focus, APopupInFrontTakesTheFocusFromWhatItCovers) {
    Key("ArrowRight");  // Left
    GameObject& popup = MakeCanvas("Popup", 10);
    MakeImage("Shade", popup, {0, 0}, {1920, 1080});  // blocks every tap below
    GameObject& ok = MakeImage("Ok", popup, {0, -200}, {300, 120}).gameObject();
    int okClicks = 0;
    ok.AddComponent<Button>().onClick.AddListener([&] { ++okClicks; });
    Frames(8);  // looked at a few times a second while the ring shows
    EXPECT_EQ(Focused(), "Ok");
    std::vector<std::string> names;
    for (const FocusTarget& t : focus->Targets()) names.push_back(t.object->name());
    EXPECT_EQ(names, std::vector<std::string>{"Ok"});
    Key("Enter");
    EXPECT_EQ(okClicks, 1);
    EXPECT_TRUE(clicks.empty());
    // Closed again: the focus comes back to the nearest button below.
    popup.SetActive(false);
    Frames(8);
    EXPECT_EQ(Focused(), "Middle");
}

TEST_F(Focus, EnterRightAfterAPopupOpenedOverTheFocusOnlyShowsWhereTheFocusWent) {
    Key("ArrowRight");  // Left
    GameObject& popup = MakeCanvas("Popup", 10);
    MakeImage("Shade", popup, {0, 0}, {1920, 1080});
    GameObject& ok = MakeImage("Ok", popup, {0, -200}, {300, 120}).gameObject();
    int okClicks = 0;
    ok.AddComponent<Button>().onClick.AddListener([&] { ++okClicks; });
    Key("Enter");  // the focus is looked at again before the key and moves to Ok; no tap
    EXPECT_EQ(Focused(), "Ok");
    EXPECT_EQ(okClicks, 0);
    Key("Enter");
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(okClicks, 1);
}

TEST_F(Focus, APointerPressHidesTheRingAndTheNextArrowShowsItInPlace) {
    Key("ArrowRight");
    Key("ArrowRight");
    Tap({100, 100});  // on nothing
    EXPECT_FALSE(focus->visible());
    Key("Enter");  // shows the focus, taps nothing
    EXPECT_TRUE(focus->visible());
    EXPECT_TRUE(clicks.empty());
    Tap({100, 100});
    Key("ArrowRight");
    EXPECT_EQ(Focused(), "Middle");  // shown where it was, not moved
}

TEST_F(Focus, KeyHandlersComeFirst) {
    std::vector<std::string> seen;
    const uint64_t id = focus->AddKeyHandler([&](const KeyEvent& e) {
        seen.push_back(e.key);
        return e.key == "ArrowRight";
    });
    Key("ArrowRight");
    EXPECT_EQ(Focused(), "none");  // taken by the handler
    Key("ArrowLeft");
    EXPECT_EQ(Focused(), "Right");
    EXPECT_EQ(seen, (std::vector<std::string>{"ArrowRight", "ArrowLeft"}));
    focus->RemoveKeyHandler(id);
    Key("ArrowRight");
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Focus, TheRingIsDrawnLastAroundTheFocusedElement) {
    UiRenderer& renderer = UiRenderer::Of(engine);
    const size_t scene = renderer.BuildDrawList().vertices.size();
    Key("ArrowRight");  // Left: screen x 460..660, y 490..590
    const DrawList& list = renderer.BuildDrawList();
    ASSERT_GT(list.vertices.size(), scene);
    EXPECT_EQ(list.commands.back().texture, kWhiteTexture);
    EXPECT_EQ(list.commands.back().firstIndex + list.commands.back().indexCount, list.indices.size());
    // Frame pixels (1280 x 720 for the 1920 x 1080 screen): the button is x 306.7..440,
    // y 326.7..393.3; everything after the scene lies around it, just outside its edge.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (size_t i = scene; i < list.vertices.size(); ++i) {
        const Vec2 p = list.vertices[i].pos;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    EXPECT_LT(x0, 306.f);
    EXPECT_GT(x1, 441.f);
    EXPECT_LT(y0, 326.f);
    EXPECT_GT(y1, 394.f);
    EXPECT_LT(x1 - x0, 134.f + 30);  // hugs it: at most 15 pixels out on each side
    EXPECT_LT(y1 - y0, 67.f + 30);
    Tap({100, 100});
    EXPECT_EQ(renderer.BuildDrawList().vertices.size(), scene);
}

// A list of six 100-unit rows in a 250-unit scroll view: two rows and a half show at a time.
class ScrollFocus : public UiFixture {
protected:
    ScrollFocus() {
        UiRenderer::Of(engine);
        focus = &KeyboardFocus::Of(engine);
        GameObject& canvas = MakeCanvas("Canvas");
        GameObject& view = MakeImage("View", canvas, {}, {300, 250}).gameObject();
        view.AddComponent<RectMask2D>();
        scroll = &view.AddComponent<ScrollRect>();
        scroll->inertia = false;
        content = &MakeRect("Content", view, {}, {300, 600});
        content->rect().anchorMin = content->rect().anchorMax = {0.5f, 1};
        content->rect().pivot = {0.5f, 1};
        scroll->content = content;
        for (int i = 0; i < 6; ++i) {
            GameObject& row =
                MakeImage(("Row" + std::to_string(i)).c_str(), *content, {0, -50.f - 100 * i}, {280, 90}).gameObject();
            row.rect().anchorMin = row.rect().anchorMax = {0.5f, 1};
            row.AddComponent<Button>();
        }
        engine.Frame(kFrame);
    }
    void Key(const char* key) {
        engine.QueueKey({key, false});
        engine.Frame(kFrame);
    }
    std::string Focused() const { return focus->focused() ? focus->focused()->name() : "none"; }
    KeyboardFocus* focus = nullptr;
    ScrollRect* scroll = nullptr;
    GameObject* content = nullptr;
};

TEST_F(ScrollFocus, RowsOutOfViewAreNoTargetsUntilTheArrowsScrollThemIn) {
    std::vector<std::string> shown;
    for (const FocusTarget& t : focus->Targets()) shown.push_back(t.object->name());
    EXPECT_EQ(shown, (std::vector<std::string>{"Row0", "Row1", "Row2"}));  // Row2's centre is just in view
    Key("ArrowDown");
    EXPECT_EQ(Focused(), "Row0");
    for (const char* want : {"Row1", "Row2", "Row3", "Row4", "Row5"}) {
        Key("ArrowDown");
        EXPECT_EQ(Focused(), want);
    }
    // Scrolled just far enough to show all of Row5: its bottom edge (5 units above the
    // content's) on the view's, out of 350 units of travel.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 5.f / 350, 1e-4);
    Key("ArrowDown");
    EXPECT_EQ(Focused(), "Row5");  // the end: it stays
    for (int i = 0; i < 5; ++i) Key("ArrowUp");
    EXPECT_EQ(Focused(), "Row0");
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 5.f / 350, 1e-4);
}

}  // namespace
}  // namespace grooble::testing

// The performers' tap panels through the real stage: one panel open at a time, a press
// elsewhere closing it without swallowing the press, and panel buttons that stay big enough to
// hit with a finger, apart and on screen on phone-sized browser windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/stage/LevelItem.h"
#include "tests/stage/StageFixture.h"

namespace stage_testing {
namespace {

class PerformerPanelTest : public StageFixture {
protected:
    // Opens `level` and places its first `count` characters, one slot each.
    void Fill(const LevelAsset& level, int count) {
        Open(level);
        for (int i = 0; i < count; ++i) Tap(Icon(i));
    }
    GameObject& TapArea(int slot) { return At(Performer(slot)->gameObject().Path() + "/TapArea"); }
    bool IsOpen(int slot) { return Performer(slot)->uiClick->activeSelf(); }
    std::vector<int> OpenPanels() {
        std::vector<int> open;
        for (size_t i = 0; i < manager->Slots().size(); ++i)
            if (Performer(int(i)) && IsOpen(int(i))) open.push_back(int(i));
        return open;
    }
    // The object whose click handler a tap at `at` (screen pixels) reaches, or null.
    GameObject* ClickTargetAt(Vec2 at) {
        std::vector<RaycastResult> hits;
        EventSystem::Of(engine).RaycastAll(at, hits);
        return hits.empty() ? nullptr
                            : ExecuteEvents::GetEventHandler<IPointerClickHandler>(hits.front().gameObject.Get());
    }
    // The object's rect in screen pixels (axis-aligned: the stage's UI has no rotation).
    Rect ScreenRect(GameObject& g) {
        CenterOf(g);  // a scene walk lays the canvas out for the current screen
        const Rect r = g.transform().rect();
        const Affine2 m = g.transform().WorldMatrix();
        const Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.xMax(), r.yMax()});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    std::vector<UIButton*> PanelButtons(CharacterItemController* p) {
        return {p->muteButton.Get(), p->previewButton.Get(), p->removeButton.Get(), p->cancelButton.Get()};
    }
};

TEST_F(PerformerPanelTest, TappingAnotherPerformerClosesTheOpenPanel) {
    Fill(*MakeLevel("alpha", 3), 3);
    EXPECT_EQ(OpenPanels(), std::vector<int>{});
    Tap(TapArea(0));
    EXPECT_EQ(OpenPanels(), std::vector<int>{0});
    Tap(TapArea(1));
    EXPECT_EQ(OpenPanels(), std::vector<int>{1});
    Tap(TapArea(2));
    EXPECT_EQ(OpenPanels(), std::vector<int>{2});
    // The performer's own tap still toggles its panel.
    Tap(TapArea(2));
    EXPECT_EQ(OpenPanels(), std::vector<int>{});
    Tap(TapArea(2));
    EXPECT_EQ(OpenPanels(), std::vector<int>{2});
}

TEST_F(PerformerPanelTest, APressOnThePanelKeepsItOpenAndItsButtonsWork) {
    Fill(*MakeLevel("alpha", 2), 2);
    CharacterItemController* a = Performer(0);
    Tap(TapArea(0));
    // The panel's own background, away from every button.
    GameObject& panel = *a->uiClick;
    const Rect r = ScreenRect(panel);
    Pointer(PointerPhase::Down, {r.x + 3, r.y + 3});
    Pointer(PointerPhase::Up, {r.x + 3, r.y + 3});
    Run(0.3);
    EXPECT_EQ(OpenPanels(), std::vector<int>{0});
    Tap(a->muteButton->gameObject());
    EXPECT_TRUE(a->IsMuted());
    EXPECT_EQ(OpenPanels(), std::vector<int>{0}) << "muting leaves the panel open";
    Tap(a->muteButton->gameObject());
    EXPECT_FALSE(a->IsMuted());
    Tap(a->previewButton->gameObject());
    EXPECT_TRUE(a->IsPreview());
    EXPECT_TRUE(Performer(1)->IsMuted());
    EXPECT_EQ(OpenPanels(), std::vector<int>{0});
}

TEST_F(PerformerPanelTest, APressElsewhereClosesThePanelAndStillReachesWhatItLandsOn) {
    Fill(*MakeLevel("alpha", 3), 2);
    // Empty stage: sky right of the open panel, where nothing takes the pointer.
    Tap(TapArea(0));
    const Vec2 sky{1300, 880};
    ASSERT_EQ(ClickTargetAt(sky), nullptr);
    Pointer(PointerPhase::Down, sky);
    Pointer(PointerPhase::Up, sky);
    EXPECT_EQ(OpenPanels(), std::vector<int>{});

    // A palette icon: the panel closes and the character is placed by the same tap.
    Tap(TapArea(1));
    Tap(Icon(2));
    EXPECT_EQ(OpenPanels(), std::vector<int>{});
    ASSERT_NE(Performer(2), nullptr);
    EXPECT_EQ(Performer(2)->Config()->id, "alpha_c2");
}

// The home menu stays live under the stage screen; a tap on the stage's empty sky must not
// open whatever menu button lies beneath it.
TEST_F(PerformerPanelTest, ATapOnTheEmptyStageNeverReachesTheMenuBelow) {
    GameObject& below = engine.CreateObject({.name = "MenuButton", .parent = canvas, .rect = true});
    below.rect().StretchToParent();
    below.SetSiblingIndex(0);  // drawn and hit behind the stage screen, as the menu is
    below.AddComponent<Image>();
    int clicks = 0;
    below.AddComponent<UIButton>().SetUpEvent([&] { ++clicks; }, true);
    auto tapAt = [&](Vec2 at) {
        Pointer(PointerPhase::Down, at);
        Pointer(PointerPhase::Up, at);
        Run(0.3);
    };
    const Vec2 sky{1300, 880};
    tapAt(sky);
    ASSERT_EQ(clicks, 1) << "with the stage closed the button takes the tap";
    Fill(*MakeLevel("alpha", 3), 1);
    tapAt(sky);
    tapAt({960, 100});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PerformerPanelTest, RemovingThroughThePanelLeavesTheOthersWorking) {
    Fill(*MakeLevel("alpha", 3), 3);
    for (const char* button : {"BtnRemove", "BtnCancel"}) {
        SCOPED_TRACE(button);
        Tap(TapArea(0));
        Tap(At(Performer(0)->uiClick->Path() + "/" + button));
        EXPECT_EQ(Performer(0), nullptr);
        EXPECT_TRUE(Entry(0).isAvailable()) << "the character is back in the palette";
        // The panel went with its performer; the next one opens as before.
        Tap(TapArea(1));
        EXPECT_EQ(OpenPanels(), std::vector<int>{1});
        Tap(TapArea(1));
        Tap(Icon(0));
        ASSERT_NE(Performer(0), nullptr);
    }
}

// ---- phone-sized windows

// A browser window in CSS pixels, and what the page makes of it (web/loader.js): a frame 720
// pixels high and as wide as the window's aspect, clamped to 4:3 .. 21:9, shown scaled to fit.
struct Window {
    const char* name;
    float cssWidth, cssHeight;
    bool form2;  // the staggered row of 7, whose outer slots are nearest the edges
};
struct WebFrame {
    int width, height;
    float cssPerPixel;
};
WebFrame FrameFor(const Window& w) {
    const float aspect = std::clamp(w.cssWidth / w.cssHeight, 4.0f / 3.0f, 21.0f / 9.0f);
    WebFrame f{2 * int(std::lround(360 * aspect)), 720, 0};
    const float shown = std::min(w.cssWidth, w.cssHeight * float(f.width) / float(f.height));  // CSS px wide
    f.cssPerPixel = shown / float(f.width);
    return f;
}

constexpr float kTouchMinimum = 44;  // CSS pixels

class PanelOnPhone : public PerformerPanelTest, public ::testing::WithParamInterface<Window> {};

TEST_P(PanelOnPhone, EveryButtonIsATouchTargetApartFromTheOthersAndOnScreen) {
    const Window w = GetParam();
    const WebFrame frame = FrameFor(w);
    engine.screen().width = frame.width;
    engine.screen().height = frame.height;
    const int slots = w.form2 ? 7 : 6;
    Fill(*MakeLevel("phone", slots, 1.0f, w.form2), slots);
    ASSERT_EQ(manager->GetCharacterCount(), slots);
    Run(1.0);  // every performer sounds, in front of the stage (sorting order 6)
    for (int slot = 0; slot < slots; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        Tap(TapArea(slot));
        ASSERT_EQ(OpenPanels(), std::vector<int>{slot});
        const std::vector<UIButton*> buttons = PanelButtons(Performer(slot));
        std::vector<Rect> rects;
        for (UIButton* b : buttons) {
            SCOPED_TRACE(b->name());
            const Rect r = ScreenRect(b->gameObject());
            rects.push_back(r);
            EXPECT_GE(r.width * frame.cssPerPixel, kTouchMinimum);
            EXPECT_GE(r.height * frame.cssPerPixel, kTouchMinimum);
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.xMax(), float(frame.width));
            EXPECT_LE(r.yMax(), float(frame.height));
            // The whole target takes the tap, not just the art, also where the panel lies
            // over a neighbour that is sounding in front of the stage.
            const float in = 2;  // pixels inside the edge
            for (Vec2 p : {Vec2{r.x + in, r.y + in}, Vec2{r.xMax() - in, r.y + in}, Vec2{r.x + in, r.yMax() - in},
                           Vec2{r.xMax() - in, r.yMax() - in}, Vec2{r.x + r.width / 2, r.y + r.height / 2}})
                EXPECT_EQ(ClickTargetAt(p), &b->gameObject()) << "at " << p.x << ", " << p.y;
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect &a = rects[i], &b = rects[j];
                const bool apart = a.xMax() <= b.x || b.xMax() <= a.x || a.yMax() <= b.y || b.yMax() <= a.y;
                EXPECT_TRUE(apart) << buttons[i]->name() << " overlaps " << buttons[j]->name();
            }
    }
    // And the buttons still do their work at this size.
    CharacterItemController* last = Performer(slots - 1);
    Tap(last->muteButton->gameObject());
    EXPECT_TRUE(last->IsMuted());
    Tap(last->cancelButton->gameObject());
    EXPECT_EQ(Performer(slots - 1), nullptr);
}
INSTANTIATE_TEST_SUITE_P(Windows, PanelOnPhone,
                         ::testing::Values(
                             // 640 x 360 is the smallest window the game supports: a small 16:9 phone held sideways.
                             Window{"Phone640x360", 640, 360, false}, Window{"Phone640x360Form2", 640, 360, true},
                             Window{"Phone740x360", 740, 360, true}, Window{"Phone844x390", 844, 390, true},
                             Window{"Phone915x412", 915, 412, false}, Window{"Tablet1024x768", 1024, 768, true}),
                         [](const ::testing::TestParamInfo<Window>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace stage_testing

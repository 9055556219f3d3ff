// The real game laid out on screens from 4:3 to 21:9: nothing clipped by the screen's edges or
// covered by another control. The menu's mode buttons stay above the player bar, Mix Monsters'
// Next button and picker names stay on screen and clear of each other, and four monsters in Mix
// Beats stand apart, on screen and clear of the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "apps/headless/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/render/DrawList.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;
using grooble::GameObject;
using grooble::Rect;
using nlohmann::json;

// One screen size to lay the game out on; the name becomes the suffix of the test's name.
struct ScreenCase {
    const char* name;
    int width, height;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in its messages,
// where it would otherwise dump the struct's raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// A rect in screen pixels (the UI is axis-aligned).
Rect ScreenRect(GameObject& g) {
    // Two opposite corners go through the world matrix, then min and abs put the rect upright
    // again, so an axis the matrix flips still gives a positive width and height. Two corners
    // suffice only while nothing is rotated.
    const Rect r = g.transform().rect();
    const grooble::Vec2 a = g.transform().WorldMatrix().Apply({r.x, r.y});
    const grooble::Vec2 b = g.transform().WorldMatrix().Apply({r.xMax(), r.yMax()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}
// The comparisons are strict, so rects that merely touch do not overlap: with one spanning x 0 to
// 100 and the other 100 to 200, 100 < 100 is false and the answer is no.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}
std::string Show(const Rect& r) {
    return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + "]";
}

// Four saved monsters of different looks and beats.
json FourMonsters() {
    // Bodies and beats pair up by index, so monster 2 is Gumdrop with HumHum. The other five parts
    // are the same for all four.
    const char* bodies[] = {"Blobby", "Zorp", "Gumdrop", "Boxo"};
    const char* beats[] = {"BoomBap", "FuzzKeys", "HumHum", "Marimbop"};
    json list = json::array();
    for (int i = 0; i < 4; ++i) {
        json parts;
        auto part = [](int type, const char* name) {
            return json{{"partType", type}, {"partName", name}, {"positionX", 0}, {"positionY", 0}, {"positionZ", 0}};
        };
        parts["Body"] = part(3, bodies[i]);
        parts["Eyes"] = part(1, "Googly");
        parts["Mouth"] = part(2, "Smiley");
        parts["Ears"] = part(6, "Teddy");
        parts["Hair"] = part(7, "Tufty");
        parts["Acc"] = part(4, "BowTie");
        list.push_back({{"id", i}, {"soundID", beats[i]}, {"partsCharacters", parts}});
    }
    // The list is stored as JSON text inside a string value, not as a nested object, and Boot's
    // own dump() then escapes that string once more when it writes the file.
    return {{"DataMixMonsters", json{{"listCharacterMix", list}}.dump()}};
}

// Boots a fresh runner for each test and each screen size; Boot() has to come before Tap(), At()
// or any measuring, since the runner is null until then.
class ScreenLayout : public ::testing::TestWithParam<ScreenCase> {
protected:
    // Starts the game at the case's screen size and lets it run for 3 seconds. With monsters, the
    // saved preferences are written first and their path handed over in the options, so the game
    // starts with four monsters to offer.
    void Boot(bool withMonsters = false) {
        // The process id in the name keeps test processes running side by side out of each other's
        // folder.
        const fs::path dir = fs::temp_directory_path() / ("grooble_layout_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        RunnerOptions o;
        o.screenWidth = GetParam().width;
        o.screenHeight = GetParam().height;
        o.outDir = dir.string();
        o.assetsDir = GROOBLE_ASSETS_DIR;
        if (withMonsters) {
            o.prefsFile = (dir / "prefs.json").string();
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the runner is made.
            std::ofstream(o.prefsFile) << FourMonsters().dump();
        }
        runner = std::make_unique<ScriptRunner>(o);
        ASSERT_TRUE(runner->Boot()) << runner->error();
        runner->Wait(3);
    }
    void Tap(const std::string& path) { ASSERT_TRUE(runner->RunStep(0, {{"tap", path}})) << runner->error(); }
    // Returns a reference, so a missing object is recorded as a failure and the Canvas stands in
    // for it; the test can then go on and report its other checks.
    GameObject& At(const std::string& path) {
        GameObject* g = runner->host().engine().FindByPath(path);
        if (!g) ADD_FAILURE() << "no object " << path;
        return g ? *g : *runner->host().engine().FindByPath("Canvas");
    }
    Rect ScreenBox() const { return {0, 0, float(GetParam().width), float(GetParam().height)}; }
    // Allows half a pixel of rounding on each side: on a 1440 wide screen a right edge at 1440.4
    // passes and one at 1440.6 fails.
    void ExpectOnScreen(GameObject& g, const std::string& what) {
        const Rect r = ScreenRect(g), s = ScreenBox();
        EXPECT_TRUE(r.x >= s.x - 0.5f && r.xMax() <= s.xMax() + 0.5f && r.y >= s.y - 0.5f &&
                    r.yMax() <= s.yMax() + 0.5f)
            << what << " " << Show(r) << " leaves the screen";
    }

    std::unique_ptr<ScriptRunner> runner;
};

TEST_P(ScreenLayout, ModeButtonsAndTheirSubtitlesStayAboveThePlayerBar) {
    Boot();
    const Rect bar = ScreenRect(At("Canvas/MusicPlayerBar/Bar"));
    for (const char* name : {"BtnMixMonsters", "BtnMixBeats"}) {
        GameObject& button = At(std::string("Canvas/Menu/") + name);
        // The subtitle is measured as a rect of its own, because a child can reach outside its
        // parent's rect and hit the bar while the button itself stays clear.
        for (GameObject* part : {&button, &At(std::string("Canvas/Menu/") + name + "/Subtitle")}) {
            ExpectOnScreen(*part, part->name());
            EXPECT_FALSE(Overlap(ScreenRect(*part), bar))
                << name << "/" << part->name() << " " << Show(ScreenRect(*part)) << " under the bar " << Show(bar);
        }
        // Only the button's own rect is held against the level entries, which are measured where
        // the list stands after Boot, unscrolled by the test.
        for (const char* level : {"Mode_sunny_park", "Mode_moon_lofi", "Mode_neon_space"})
            EXPECT_FALSE(
                Overlap(ScreenRect(button), ScreenRect(At(std::string("Canvas/Menu/ModeList/Content/") + level))))
                << name << " " << Show(ScreenRect(button)) << " covers " << level << " "
                << Show(ScreenRect(At(std::string("Canvas/Menu/ModeList/Content/") + level)));
    }
    ExpectOnScreen(At("Canvas/Menu/Logo"), "the logo");
}

TEST_P(ScreenLayout, NextAndThePickersNamesStayOnScreenAndApart) {
    Boot();
    Tap("Canvas/Menu/BtnMixMonsters");
    runner->Wait(1.5);
    // A monster is picked before Next is looked at, and the assert below requires the button to be
    // active by then; the waits give the view and the pick time to settle.
    Tap("Canvas/MixMonstersView/Picker/Viewport/Content/Zorp");
    runner->Wait(0.8);
    GameObject& next = At("Canvas/MixMonstersView/BtnNext");
    ASSERT_TRUE(next.activeInHierarchy());
    ExpectOnScreen(next, "Next");
    GameObject& picker = At("Canvas/MixMonstersView/Picker");
    ExpectOnScreen(picker, "the picker");
    EXPECT_FALSE(Overlap(ScreenRect(next), ScreenRect(picker)));
    GameObject& content = At("Canvas/MixMonstersView/Picker/Viewport/Content");
    int cards = 0;
    for (const auto& owned : content.children()) {
        GameObject* card = owned.get();
        // Inactive children take up no visible place, so they are neither measured nor counted.
        if (!card->activeSelf()) continue;
        ++cards;
        GameObject* label = card->Find("Label");
        ASSERT_NE(label, nullptr) << card->name();
        const Rect l = ScreenRect(*label), c = ScreenRect(*card);
        // No half pixel is allowed here, unlike in ExpectOnScreen(): the label's rect must lie
        // within the card's, edges included.
        EXPECT_TRUE(l.x >= c.x && l.xMax() <= c.xMax() && l.y >= c.y && l.yMax() <= c.yMax())
            << card->name() << "'s name " << Show(l) << " runs past its card " << Show(c);
        // Only a card that has this art, and shows it, is checked against its label.
        if (GameObject* art = card->Find("BtnAds/Art"); art && art->activeInHierarchy()) {
            EXPECT_FALSE(Overlap(l, ScreenRect(*art))) << card->name() << "'s name is under its lock";
        }
        EXPECT_GT(label->GetComponent<grooble::Text>()->minFontSize, 0) << "a long name shrinks to fit";
    }
    // Keeps the loop honest: with an empty or nearly empty picker, the checks above would pass
    // without having looked at much.
    EXPECT_GE(cards, 8);
}

TEST_P(ScreenLayout, FourMonstersInMixBeatsStandApartOnScreenAndClearOfThePalette) {
    Boot(true);
    Tap("Canvas/Menu/BtnMixBeats");
    runner->Wait(1.2);
    // Taps the icons in order 0 to 3; the loop further down expects every anchor with the same
    // numbers to be filled.
    for (int i = 0; i < 4; ++i)
        Tap("Canvas/MixBeatsView/Palette/Viewport/Content/Monster_" + std::to_string(i) + "/Icon");
    runner->Wait(2);
    const Rect palette = ScreenRect(At("Canvas/MixBeatsView/Palette"));
    // Minus infinity lets slot 0 pass the neighbour check, having no slot to its left.
    float previousRight = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < 4; ++i) {
        // What the monster draws (its pictures' quads, a little wider than the ink), in pixels.
        grooble::DrawList list;
        // The list is new for each slot, so the extent found below belongs to this anchor's
        // monster alone.
        GameObject& anchor = At("Canvas/MixBeatsView/Slots/Anchor_" + std::to_string(i));
        // Collects the quads of every skeleton under the anchor, placed by its world matrix, so
        // the vertices can be compared with screen rects directly.
        for (auto* g : anchor.GetComponentsInChildren<grooble::SkeletonGraphic>())
            g->AppendDrawList(list, g->transform().WorldMatrix(), {});
        ASSERT_FALSE(list.vertices.empty()) << "slot " << i << " shows its monster";
        // Starting from an inverted range, the first vertex sets both ends. The assert above rules
        // out an empty list, which would leave the range inverted.
        float left = std::numeric_limits<float>::infinity(), right = -left;
        for (const grooble::DrawVertex& v : list.vertices)
            left = std::min(left, v.pos.x), right = std::max(right, v.pos.x);
        EXPECT_GE(left, 0.f) << "slot " << i << " from " << left << " to " << right;
        // The palette's x is its left edge, so the monsters have to stand wholly to the left of
        // it.
        EXPECT_LE(right, palette.x) << "slot " << i << " reaches the palette";
        // Checks order as well as spacing: if slot 0 spans 100 to 400, slot 1 must begin at 400 or
        // further right.
        EXPECT_LE(previousRight, left) << "slot " << i << " from " << left << " overlaps slot " << i - 1 << " to "
                                       << previousRight;
        previousRight = right;
    }
    ExpectOnScreen(At("Canvas/MixBeatsView/Palette"), "the palette");
}

// Samples the dim on every frame of the animation, since a dim that scaled along with its popup
// would bare the screen's edges for a few frames only.
TEST_P(ScreenLayout, APopupsDimCoversTheWholeScreenWhileItPopsInAndOut) {
    Boot();
    auto expectCovered = [&](const char* when, int frame) {
        // Looked up directly rather than through At(), because a missing or inactive dim is no
        // failure here: it may not be there yet, or may be gone again.
        GameObject* dim = runner->host().engine().FindByPath("PopupUI/SettingPopup/Dim");
        if (!dim || !dim->activeInHierarchy()) return;
        const Rect d = ScreenRect(*dim), s = ScreenBox();
        EXPECT_TRUE(d.x <= s.x && d.y <= s.y && d.xMax() >= s.xMax() && d.yMax() >= s.yMax())
            << when << ", frame " << frame << ": the dim " << Show(d) << " leaves part of " << Show(s) << " bare";
    };
    Tap("Canvas/Menu/BtnSettings");
    // Each pass checks first and then advances a sixtieth of a second, so 24 passes cover 0.4
    // seconds and frame 0 is the state right after the tap.
    for (int f = 0; f < 24; ++f) expectCovered("opening", f), runner->Wait(1.0 / 60);
    // Without this, a popup that never opened would pass, as the check returns early when there is
    // no dim.
    ASSERT_NE(runner->host().engine().FindByPath("PopupUI/SettingPopup/Dim"), nullptr) << "the popup opened";
    Tap("PopupUI/SettingPopup/Frame/Close");
    for (int f = 0; f < 24; ++f) expectCovered("closing", f), runner->Wait(1.0 / 60);
}

// The height stays at 1080 while the width grows, from 4:3 through 16:9 and about 19.5:9 to 21:9.
// GoogleTest needs the names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout,
                         ::testing::Values(ScreenCase{"FourByThree", 1440, 1080}, ScreenCase{"Wide", 1920, 1080},
                                           ScreenCase{"Phone", 2340, 1080}, ScreenCase{"UltraWide", 2520, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The command interpreter the runner and the web hook share, against a backend that records
// what it is asked to play: the pointer events each gesture makes (at a screen that is not
// the reference size, so canvas units must be scaled) and the message for each bad command,
// with nothing played when a command fails.
#include <gtest/gtest.h>

#include <vector>

#include "apps/common/Commands.h"
#include "apps/common/GameHost.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace {

using namespace grooble;
using nlohmann::json;

constexpr int kScreenW = 960, kScreenH = 540;  // half the reference canvas: 0.5 pixels a unit

class RecordingBackend : public CommandBackend {
public:
    explicit RecordingBackend(GameHost& host) : host_(host) {}
    GameHost& host() override { return host_; }
    void Pointer(const PointerEvent& e) override { events.push_back(e); }
    void Settle() override { ++settles; }

    std::vector<PointerEvent> events;
    int settles = 0;

private:
    GameHost& host_;
};

class Commands : public ::testing::Test {
protected:
    Commands() : host_(Options()), backend_(host_) {
        Engine& e = host_.engine();
        GameObject& canvas = e.CreateObject({.name = "Canvas", .rect = true});
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<CanvasScaler>().matchWidthOrHeight = 0.5f;
        canvas.GetComponent<Canvas>()->ApplyScreenLayout();
        GameObject& button = e.CreateObject({.name = "Button", .parent = &canvas, .rect = true});
        button.rect().anchoredPosition = {200, 100};  // UI units from the canvas centre
        button.rect().sizeDelta = {100, 50};
        e.CreateObject({.name = "World"});  // no camera in this scene
    }
    static GameHostOptions Options() {
        GameHostOptions o;
        o.screenWidth = kScreenW;
        o.screenHeight = kScreenH;
        return o;
    }
    CommandResult Run(const char* text) { return interpreter_.Run(backend_, json::parse(text)); }

    GameHost host_;
    RecordingBackend backend_;
    // The shared rows and one of a backend's own, which takes a key beside its name.
    CommandInterpreter interpreter_{"command", "{\"state\": true}",
                                    SharedCommandsAnd({{"probe", [](CommandCall&) { return true; }, {"file"}}})};
};

struct GestureCase {
    const char* name;
    const char* command;
    size_t events;             // down, moves, up
    Vec2 first, middle, last;  // screen pixels of the first, the middle and the last event
};
class Gesture : public Commands, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(Gesture, PlaysPointerEventsAtScreenPixels) {
    const GestureCase& c = GetParam();
    const CommandResult r = Run(c.command);
    ASSERT_TRUE(r) << r.error;
    const auto& ev = backend_.events;
    ASSERT_EQ(ev.size(), c.events);
    EXPECT_EQ(ev.front().phase, PointerPhase::Down);
    EXPECT_EQ(ev.back().phase, PointerPhase::Up);
    for (size_t i = 1; i + 1 < ev.size(); ++i) EXPECT_EQ(ev[i].phase, PointerPhase::Move) << i;
    auto near = [](Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; };
    const Vec2 middle = ev[(ev.size() - 1) / 2].position;
    EXPECT_TRUE(near(ev.front().position, c.first)) << ev.front().position.x << ", " << ev.front().position.y;
    EXPECT_TRUE(near(middle, c.middle)) << middle.x << ", " << middle.y;
    EXPECT_TRUE(near(ev.back().position, c.last)) << ev.back().position.x << ", " << ev.back().position.y;
}

// The button's centre is 200 x 100 units off the canvas centre: (480 + 100, 270 + 50) pixels.
INSTANTIATE_TEST_SUITE_P(
    Commands, Gesture,
    ::testing::Values(GestureCase{"TapAt", R"({"tap_at": [960, 540]})", 2, {480, 270}, {480, 270}, {480, 270}},
                      GestureCase{"TapPath", R"({"tap": "Canvas/Button"})", 2, {580, 320}, {580, 320}, {580, 320}},
                      GestureCase{"TapCanvasPoint", R"({"tap": [100, 200]})", 2, {50, 100}, {50, 100}, {50, 100}},
                      // 12 moves, one each 1/12 of the way: the seventh event is the sixth move, half way.
                      GestureCase{"DragPathToPoint",
                                  R"({"drag": {"from": "Canvas/Button", "to": [0, 0]}})",
                                  14,
                                  {580, 320},
                                  {290, 160},
                                  {0, 0}},
                      GestureCase{"DragPointToPath",
                                  R"({"drag": {"from": [1920, 1080], "to": "Canvas/Button"}})",
                                  14,
                                  {960, 540},
                                  {770, 430},
                                  {580, 320}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCommandCase {
    const char* name;
    const char* command;
    const char* kind;
    const char* error;
};
class BadCommand : public Commands, public ::testing::WithParamInterface<BadCommandCase> {};

TEST_P(BadCommand, SaysWhyAndPlaysNothing) {
    const BadCommandCase& c = GetParam();
    const CommandResult r = Run(c.command);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(backend_.events.empty()) << "a failed command played " << backend_.events.size() << " events";
    EXPECT_EQ(backend_.settles, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BadCommand,
    ::testing::Values(
        BadCommandCase{"NotAnObject", "5", "?", "a command is an object with one key, e.g. {\"state\": true}"},
        BadCommandCase{"Empty", "{}", "?", "a command is an object with one key, e.g. {\"state\": true}"},
        BadCommandCase{
            "Unknown", R"({"jump": 1})", "jump",
            "unknown command (tap, tap_at, drag, focus, key, share_mix, open_mix, record_mix, record_video, probe)"},
        BadCommandCase{"TwoNames", R"({"tap": "Canvas/Button", "drag": {}})", "tap", "unexpected key \"drag\""},
        BadCommandCase{"KeyOfAnotherRow", R"({"tap": "Canvas/Button", "file": "x"})", "tap", "unexpected key \"file\""},
        BadCommandCase{"UnknownBesideAName", R"({"probe": 1, "other": 2})", "probe", "unexpected key \"other\""},
        BadCommandCase{"NoSuchPath", R"({"tap": "Canvas/Nowhere"})", "tap",
                       "no active object at path \"Canvas/Nowhere\""},
        BadCommandCase{"NoCamera", R"({"tap": "World"})", "tap", "object \"World\" has no place on screen"},
        BadCommandCase{"TapNotATarget", R"({"tap": 3})", "tap",
                       "expected a hierarchy path (text) or [x, y] in canvas units"},
        BadCommandCase{"TapAtBeyondFloat", R"({"tap_at": [1e300, 0]})", "tap_at",
                       "expected [x, y] in reference canvas units"},
        BadCommandCase{"TapAtOneNumber", R"({"tap_at": [1]})", "tap_at", "expected [x, y] in reference canvas units"},
        BadCommandCase{"DragWithoutTo", R"({"drag": {"from": "Canvas/Button"}})", "drag",
                       "expected {\"from\": path or [x, y], \"to\": path or [x, y]}"},
        // The start is found, the end is not: no press is left without its release.
        BadCommandCase{"DragToNowhere", R"({"drag": {"from": "Canvas/Button", "to": "Canvas/Nowhere"}})", "drag",
                       "no active object at path \"Canvas/Nowhere\""},
        BadCommandCase{"FocusNotABool", R"({"focus": 1})", "focus", "expected true or false"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, FocusReachesTheEngineAndLetsAFramePass) {
    ASSERT_TRUE(Run(R"({"focus": false})"));
    EXPECT_FALSE(host_.engine().hasFocus());
    ASSERT_TRUE(Run(R"({"focus": true})"));
    EXPECT_TRUE(host_.engine().hasFocus());
    EXPECT_EQ(backend_.settles, 2);
}

TEST_F(Commands, ARowTakesTheKeyItAllows) {
    const CommandResult r = Run(R"({"probe": 1, "file": "x.wav"})");
    EXPECT_TRUE(r) << r.error;
    EXPECT_EQ(r.kind, "probe");
}

}  // namespace

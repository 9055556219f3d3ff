// The event system: which handlers hear press, release, click and drag, and when.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/WorldDragFollower.h"
#include "tests/ui/UiFixture.h"

namespace grooble::testing {
namespace {

// Builds small canvases, feeds them pointer input and compares the handler calls, raycast hits or
// counters that result with exact expectations. Recorder and ClickOnly append to the vector gLog
// points at, so one list holds the calls of several objects in the order they were made. The
// Events fixture aims gLog at its own log before a test body runs and clears it afterwards, so
// those two components need an Events test around them. The World tests use no log and check
// camera mapping, raycast order and the position of a dragged part instead.
std::vector<std::string>* gLog = nullptr;

// Records every event it receives as "<object>:<event>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
public:
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    // Begin and drag both overwrite the delta, so after a drag it holds the value of the last
    // call, not a total.
    void OnBeginDrag(PointerEventData& e) override { Add("begin"), lastDelta = e.delta; }
    void OnDrag(PointerEventData& e) override { Add("drag"), lastDelta = e.delta; }
    void OnEndDrag(PointerEventData&) override { Add("end"); }
    void OnDrop(PointerEventData&) override { Add("drop"); }
    Vec2 lastDelta;

private:
    void Add(const char* what) { gLog->push_back(name() + ":" + what); }
};

class ClickOnly : public Component, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { gLog->push_back(name() + ":click"); }
};

// Asks the event system what lies under the pointer on every drag move, as a draggable looking
// for a drop slot does, and keeps the front-most name it was told.
class DropFinder : public Component, public IDragHandler, public IEndDragHandler {
public:
    void OnDrag(PointerEventData& e) override { Look(e); }
    void OnEndDrag(PointerEventData& e) override { Look(e); }
    std::vector<std::string> seen;

private:
    // Queries at the event's own position, which lets EventWork check that asking adds nothing to
    // the raycast counter. A miss is kept as "-", so seen gets one entry per call.
    void Look(PointerEventData& e) {
        std::vector<RaycastResult> hits;
        EventSystem::Of(engine()).RaycastAll(e.position, hits);
        seen.push_back(hits.empty() ? "-" : hits.front().gameObject->name());
    }
};

class Events : public UiFixture {
protected:
    Events() { gLog = &log; }
    // Runs before the base fixture's destructor, so no logging handler may be called during the
    // rest of teardown: it would dereference null.
    ~Events() override { gLog = nullptr; }
    std::vector<std::string> log;
    using V = std::vector<std::string>;
};

TEST_F(Events, ClickFiresOnReleaseOverThePressedObject) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("A", canvas, {-200, 0}, {100, 100}).gameObject().AddComponent<Recorder>();
    MakeImage("B", canvas, {200, 0}, {100, 100}).gameObject().AddComponent<Recorder>();
    // Image offsets count from the screen centre (960, 540), so A at -200 is centred on x 760 and
    // B at +200 on x 1160.
    Tap({760, 540});
    EXPECT_EQ(log, (V{"A:down", "A:up", "A:click"}));
    log.clear();
    // Pressed on A, released over B: A hears its release but nobody is clicked.
    Pointer(PointerPhase::Down, {760, 540});
    // B has a Recorder too, so its absence from the log shows that it gets neither the release nor
    // a click. Without a Move in between no drag begins, hence no drop on B either.
    Pointer(PointerPhase::Up, {1160, 540});
    EXPECT_EQ(log, (V{"A:down", "A:up"}));
}

TEST_F(Events, HandlersAreFoundOnAncestors) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& parent = MakeImage("Parent", canvas, {}, {300, 300}).gameObject();
    parent.AddComponent<Recorder>();
    // Parent and Child share a centre, so the tap lands on the child and its events have to climb
    // to the parent's Recorder.
    MakeImage("Child", parent, {}, {100, 100});  // no handler of its own
    Tap({960, 540});
    EXPECT_EQ(log, (V{"Parent:down", "Parent:up", "Parent:click"}));
}

TEST_F(Events, ClickHandlerWithoutDownHandlerTakesThePress) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("C", canvas, {}, {100, 100}).gameObject().AddComponent<ClickOnly>();
    Tap({960, 540});
    EXPECT_EQ(log, (V{"C:click"}));
}

struct ThresholdCase {
    float move;  // screen pixels
    bool drags;
};
class DragThreshold : public Events, public ::testing::WithParamInterface<ThresholdCase> {};
TEST_P(DragThreshold, BeginsAfterTenPixels) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("A", canvas, {}, {200, 200}).gameObject().AddComponent<Recorder>();
    Pointer(PointerPhase::Down, {960, 540});
    // The factors 0.6 and 0.8 make the distance moved exactly the parameter, since 0.36 + 0.64 =
    // 1. A move of 10 gives (6, 8): neither axis reaches ten pixels alone, so the threshold has to
    // measure length.
    Pointer(PointerPhase::Move, {960 + GetParam().move * 0.6f, 540 + GetParam().move * 0.8f});
    Pointer(PointerPhase::Up, {960 + GetParam().move * 0.6f, 540 + GetParam().move * 0.8f});
    // Even the 40 pixel move, (24, 32), stays inside A's half size of 100. A is therefore pressed,
    // dragged and under the release at once, which is why it gets both the click and its own drop.
    if (GetParam().drags) EXPECT_EQ(log, (V{"A:down", "A:begin", "A:drag", "A:up", "A:click", "A:drop", "A:end"}));
    else EXPECT_EQ(log, (V{"A:down", "A:up", "A:click"}));
}
// 9.9 and 10 bracket the limit: a move of exactly ten pixels already counts as a drag.
INSTANTIATE_TEST_SUITE_P(Moves, DragThreshold,
                         ::testing::Values(ThresholdCase{0, false}, ThresholdCase{9.9f, false}, ThresholdCase{10, true},
                                           ThresholdCase{40, true}));

TEST_F(Events, DragOfAnotherObjectCancelsTheClick) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& list = MakeImage("List", canvas, {}, {600, 600}).gameObject();
    auto& rec = list.AddComponent<Recorder>();
    MakeImage("Item", list, {}, {100, 100}).gameObject().AddComponent<ClickOnly>();
    Drag({960, 540}, {960, 600});
    // The item took the press (click handler) but the list took the drag: no click.
    EXPECT_EQ(log, (V{"List:down", "List:begin", "List:drag", "List:drag", "List:drag", "List:drag", "List:up",
                      "List:drop", "List:end"}));
    // The 60 pixel drag arrives as four moves, matching the four drag entries above, so each delta
    // is 60 / 4 = 15 upwards.
    EXPECT_EQ(rec.lastDelta, (Vec2{0, 15}));
}

TEST_F(Events, DropGoesToTheObjectUnderTheRelease) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("Target", canvas, {300, 0}, {200, 200}).gameObject().AddComponent<Recorder>();
    GameObject& item = MakeImage("Item", canvas, {}, {100, 100}).gameObject();
    item.AddComponent<Recorder>();
    // Two moves of 150 pixels end on Target's centre, 960 + 300 = 1260. Recorder only logs and
    // never moves Item, so Item does not cover Target at the release.
    Drag({960, 540}, {1260, 540}, 2);
    EXPECT_EQ(log, (V{"Item:down", "Item:begin", "Item:drag", "Item:drag", "Item:up", "Target:drop", "Item:end"}));
}

TEST_F(Events, CancelEndsTheDragWithoutClickOrDrop) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("A", canvas, {}, {400, 400}).gameObject().AddComponent<Recorder>();
    Pointer(PointerPhase::Down, {960, 540});
    Pointer(PointerPhase::Move, {980, 540});
    // The pointer is still over A here, so a plain release would have added a click and a drop.
    // The handlers still hear up and end, so they can drop their pressed and dragging state.
    Pointer(PointerPhase::Cancel, {980, 540});
    EXPECT_EQ(log, (V{"A:down", "A:begin", "A:drag", "A:up", "A:end"}));
}

TEST_F(Events, OtherPointersAreIgnoredWhileOneIsPressed) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("A", canvas, {}, {400, 400}).gameObject().AddComponent<Recorder>();
    engine.QueuePointer({.phase = PointerPhase::Down, .position = {960, 540}, .pointerId = 1});
    engine.QueuePointer({.phase = PointerPhase::Down, .position = {960, 540}, .pointerId = 2});
    // Pointer 2 is released while pointer 1 is still down. If this counted, A would hear its
    // release here, or a second press would show in the log.
    engine.QueuePointer({.phase = PointerPhase::Up, .position = {960, 540}, .pointerId = 2});
    engine.QueuePointer({.phase = PointerPhase::Up, .position = {960, 540}, .pointerId = 1});
    engine.Frame(kFrame);
    EXPECT_EQ(log, (V{"A:down", "A:up", "A:click"}));
}

TEST_F(Events, EveryPressIsAnnouncedWithItsHitBeforeTheHandlers) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("A", canvas, {}, {400, 400}).gameObject().AddComponent<Recorder>();
    // The listener writes to the same log as the Recorder, so the expected list also fixes the
    // order: the announcement first, then A:down.
    events->onPress.AddListener([&](const PointerEventData& e) {
        GameObject* hit = e.pointerPressRaycast.gameObject.Get();
        log.push_back("press:" + (hit ? hit->name() : std::string("nothing")));
    });
    Tap({960, 540});
    Tap({100, 100});  // on nothing
    // A second finger's press while one is down is not a press.
    engine.QueuePointer({.phase = PointerPhase::Down, .position = {960, 540}, .pointerId = 1});
    engine.QueuePointer({.phase = PointerPhase::Down, .position = {100, 100}, .pointerId = 2});
    engine.QueuePointer({.phase = PointerPhase::Up, .position = {960, 540}, .pointerId = 1});
    engine.Frame(kFrame);
    EXPECT_EQ(log,
              (V{"press:A", "A:down", "A:up", "A:click", "press:nothing", "press:A", "A:down", "A:up", "A:click"}));
}

TEST_F(Events, EngineButtonClicksOnlyWhenInteractable) {
    GameObject& canvas = MakeCanvas("Canvas");
    auto& b = MakeImage("B", canvas, {}, {100, 100}).gameObject().AddComponent<Button>();
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    Tap({960, 540});
    b.interactable = false;
    Tap({960, 540});
    EXPECT_EQ(clicks, 1);
}

// The scene walk (layout and all) is made once per frame that has pointer events, and each
// event raycasts once, also when a drag handler asks what is under the pointer.
struct WorkCase {
    const char* what;
    int movesPerFrame;  // 0: press, moves and release all in one frame
    // Expected growth of the counters over the drag. builds is one less than frames because the
    // last frame has no events.
    int frames, builds, raycasts;
    friend std::ostream& operator<<(std::ostream& os, const WorkCase& c) { return os << c.what; }
};
class EventWork : public Events, public ::testing::WithParamInterface<WorkCase> {};
TEST_P(EventWork, OneSceneWalkPerFrameOneRaycastPerEvent) {
    const WorkCase c = GetParam();
    GameObject& canvas = MakeCanvas("Canvas");
    auto& finder = MakeImage("Item", canvas, {-400, 0}, {300, 300}).gameObject().AddComponent<DropFinder>();
    MakeImage("Slot", canvas, {400, 0}, {300, 300});
    // Runs a frame before the counters are read, so the differences below cover the drag alone.
    engine.Frame(kFrame);
    const uint64_t builds = events->sceneBuilds(), raycasts = events->raycasts();
    const int frames = int(engine.time().frameCount);
    const Vec2 from{560, 540}, to{1360, 540};
    constexpr int kMoves = 8;
    auto queue = [&](PointerPhase phase, Vec2 at) { engine.QueuePointer({.phase = phase, .position = at}); };
    queue(PointerPhase::Down, from);
    for (int i = 1; i <= kMoves; ++i) {
        queue(PointerPhase::Move, from + (to - from) * (float(i) / kMoves));
        // Testing movesPerFrame first also keeps the 0 case from taking a remainder by zero.
        if (c.movesPerFrame && i % c.movesPerFrame == 0) engine.Frame(kFrame);
    }
    queue(PointerPhase::Up, to);
    engine.Frame(kFrame);
    engine.Frame(kFrame);  // a frame without events walks nothing
    EXPECT_EQ(int(engine.time().frameCount) - frames, c.frames) << c.what;
    EXPECT_EQ(events->sceneBuilds() - builds, uint64_t(c.builds)) << c.what;
    // The finder makes nine RaycastAll calls of its own, yet only the ten events may count, so its
    // questions must be answered from the raycast already made for the event.
    EXPECT_EQ(events->raycasts() - raycasts, uint64_t(c.raycasts)) << c.what;
    // The drag handler's answers are those of its own moves: over the item, then over the slot.
    ASSERT_EQ(finder.seen.size(), size_t(kMoves + 1)) << c.what;  // every move drags (100 px each), and the end
    // The first move reaches x 660, still within Item's 410 to 710; the last reaches 1360, the
    // centre of Slot.
    EXPECT_EQ(finder.seen.front(), "Item") << c.what;
    EXPECT_EQ(finder.seen.back(), "Slot") << c.what;
}
// With two moves a frame, the eight moves take four frames, the release a fifth and the empty one
// a sixth: 6 frames, 5 builds.
INSTANTIATE_TEST_SUITE_P(Drags, EventWork,
                         ::testing::Values(
                             // press + 8 moves + release = 10 events, 10 raycasts
                             WorkCase{"one move a frame", 1, 10, 9, 10}, WorkCase{"two moves a frame", 2, 6, 5, 10},
                             WorkCase{"the whole drag in one frame", 0, 2, 1, 10}));

// A raycast made outside the input phase sees the scene as it is now.
TEST_F(Events, RaycastOutsideTheInputPhaseWalksTheSceneAfresh) {
    GameObject& canvas = MakeCanvas("Canvas");
    Image& a = MakeImage("A", canvas, {0, 0}, {100, 100});
    std::vector<RaycastResult> hits;
    events->RaycastAll({960, 540}, hits);
    ASSERT_EQ(hits.size(), 1u);
    MakeImage("B", canvas, {0, 0}, {100, 100});
    // No frame runs between the two raycasts, so a scene kept from the first would still report A
    // and miss B.
    a.gameObject().SetActive(false);
    events->RaycastAll({960, 540}, hits);
    // The same vector is passed again, so a size of one also shows that the old results were
    // replaced, not added to.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front().gameObject->name(), "B");
}

class World : public UiFixture {};

TEST_F(World, CameraMapsWorldToScreen) {
    GameObject& camObj = engine.CreateObject({.name = "Camera"});
    auto& cam = camObj.AddComponent<Camera>();
    cam.orthographicSize = 5;  // 10 units over 1080 pixels
    camObj.transform().localPosition = {2, 1, -10};
    Vec2 s = cam.WorldToScreenPoint({2, 1, 0});
    EXPECT_NEAR(s.x, 960, 1e-3);
    EXPECT_NEAR(s.y, 540, 1e-3);
    // 1080 pixels over 10 units is 108 pixels a unit, so this point is 1 unit right of and 2 below
    // the camera at (2, 1), giving (3, -1).
    Vec3 w = cam.ScreenToWorldPoint({960 + 108, 540 - 216});
    EXPECT_NEAR(w.x, 3, 1e-4);
    EXPECT_NEAR(w.y, -1, 1e-4);
}

TEST_F(World, RaycastHitsCollidersBelowTheUiAndFollowsThePointer) {
    GameObject& camObj = engine.CreateObject({.name = "Camera"});
    camObj.AddComponent<Camera>().orthographicSize = 5;
    GameObject& part = engine.CreateObject({.name = "Part"});
    auto& box = part.AddComponent<BoxCollider2D>();
    box.size = {2, 2};
    auto& follower = part.AddComponent<WorldDragFollower>();
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage("Overlay", canvas, {}, {20, 20});

    std::vector<RaycastResult> hits;
    events->RaycastAll({960, 540}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name(), "Overlay");
    // The box is reported although the overlay lies in front of it: UI hits come first, colliders
    // after them.
    EXPECT_EQ(hits[1].collider, &box);

    // 108 pixels = 1 world unit at this size: a drag of 216 px right moves the part 2 units.
    Drag({1000, 540}, {1216, 540}, 4);
    // The press at x 1000 misses the 20 pixel overlay but is inside the box, 40 pixels off its
    // centre. The part moves by the pointer's travel and keeps that offset; jumping to the pointer
    // would give 256 / 108, about 2.37.
    EXPECT_NEAR(part.transform().position().x, 2, 1e-4);
    EXPECT_FALSE(follower.isDragging());

    box.SetEnabled(false);
    // The part now sits at 960 + 2 * 108 = 1176, so the press is on its centre. Were the collider
    // still hit, the 324 pixel drag would carry it 3 units on, to x 5.
    Drag({1176, 540}, {1500, 540});
    EXPECT_NEAR(part.transform().position().x, 2, 1e-4);  // disabled collider: not hit, not moved
}

}  // namespace
}  // namespace grooble::testing

/*
 * Checks when and in what order the engine calls components, how activity and destruction pass
 * through the object tree, how objects are found and laid out, and how frame times become game
 * time and fixed steps. The lifecycle tests attach a component that writes its callbacks into a
 * list owned by the fixture, reached through a global pointer that is set before each test and
 * cleared after it. Comparing whole lists makes an extra, missing or misplaced call fail. The
 * clock tests build their own engine, feed it frame deltas and mostly compare for exact equality,
 * so that drift shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace grooble;

namespace {
std::vector<std::string>* gEvents = nullptr;
// Does nothing while no list is set, so callbacks outside a running fixture are dropped.
void Note(std::string s) {
    if (gEvents) gEvents->push_back(std::move(s));
}

// Writes each callback under its tag as it happens. The tag is read at the time of the call, so a
// change made after AddComponent comes too late for an Awake that has already run.
class Probe : public Component {
public:
    std::string tag = "p";
    int updates = 0, fixed = 0;

protected:
    void Awake() override { Note(tag + ".Awake"); }
    void OnEnable() override { Note(tag + ".OnEnable"); }
    void Start() override { Note(tag + ".Start"); }
    // Counted but not noted: a 1/60 s frame holds about 2.13 fixed steps, so the number of entries
    // would vary and upset the exact lists.
    void FixedUpdate() override { ++fixed; }
    void Update() override {
        ++updates;
        Note(tag + ".Update");
    }
    void LateUpdate() override { Note(tag + ".LateUpdate"); }
    void OnDisable() override { Note(tag + ".OnDisable"); }
    void OnDestroy() override { Note(tag + ".OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gEvents = &events; }
    // Runs before the members are destroyed, so whatever the engine calls while it is taken down
    // is no longer recorded.
    void TearDown() override { gEvents = nullptr; }
    std::vector<std::string> events;
    // Declared after events and therefore destroyed before it.
    Engine engine;
};
}  // namespace

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartInNextFrameBeforeUpdate) {
    auto& p = engine.CreateObject({.name = "A"}).AddComponent<Probe>();
    // No frame has run yet, so both calls were made inside AddComponent.
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    events.clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"p.Start", "p.Update", "p.LateUpdate"}));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(p.updates, 2);
}

TEST_F(LifecycleTest, CreatedInactiveAwakesOnFirstActivation) {
    auto& g = engine.CreateObject({.name = "A", .active = false});
    g.AddComponent<Probe>();
    engine.Frame(1.0 / 60);
    // Neither adding the component nor a whole frame may wake it while its object is inactive.
    EXPECT_TRUE(events.empty());
    g.SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndStopsUpdates) {
    auto& parent = engine.CreateObject({.name = "P"});
    auto& child = engine.CreateObject({.name = "C", .parent = &parent});
    auto& p = child.AddComponent<Probe>();
    engine.Frame(1.0 / 60);
    events.clear();
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // Only the parent was switched off; the child hears of it through the hierarchy, and it gets
    // OnDisable without OnDestroy.
    EXPECT_EQ(events, (std::vector<std::string>{"p.OnDisable"}));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(p.updates, 1);
    parent.SetActive(true);
    // Only the last entry is compared, as the point is that switching the parent back on reaches
    // the child at once.
    EXPECT_EQ(events.back(), "p.OnEnable");
}

TEST_F(LifecycleTest, TemplateFieldsAreSetBeforeAwake) {
    std::string seenTag;
    class Tagged : public Component {
    public:
        std::string tag;
        std::string* seen = nullptr;

    protected:
        // Follows seen without a null check, so Awake must not run until the template has set the
        // fields. That differs from a plain AddComponent on an active object, which wakes the
        // component at once.
        void Awake() override { *seen = tag; }
    };
    engine.RegisterTemplate({"Thing", "Assets/Thing.prefab", [&](Engine& e, GameObject* parent) -> GameObject& {
                                 auto& g = e.CreateObject({.name = "Thing", .parent = parent});
                                 auto& t = g.AddComponent<Tagged>();
                                 t.seen = &seenTag;
                                 t.tag = "set-by-template";
                                 return g;
                             }});
    GameObject* g = engine.Instantiate("Assets/Thing.prefab");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(seenTag, "set-by-template");
    // The instance gets the template object's name with "(Clone)" added.
    EXPECT_EQ(g->name(), "Thing(Clone)");
}

TEST_F(LifecycleTest, DestroyIsDeferredButStopsCallsAtOnce) {
    auto& g = engine.CreateObject({.name = "A"});
    auto& p = g.AddComponent<Probe>();
    Ref<GameObject> ref(g);
    engine.Frame(1.0 / 60);
    engine.Destroy(&g);
    EXPECT_FALSE(ref);  // gone for every handle at once, though freed only at the end of the frame
    // Reading g is still valid here because the object is freed only at the end of a frame; after
    // the next Frame call the reference must not be used.
    EXPECT_TRUE(g.IsDestroyed());
    events.clear();
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(ref);
    // The list was cleared after Destroy, so both calls belong to the following frame. No Update
    // or LateUpdate appears, although that frame ran in full.
    EXPECT_EQ(events, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
    (void)p;
}

TEST_F(LifecycleTest, HandleOfDestroyedObjectNeverResolvesToANewOne) {
    Ref<GameObject> old(engine.CreateObject({.name = "Old"}));
    engine.Destroy(old.Get());
    // The frame frees the object, so its slot is open for reuse before the new one is created.
    engine.Frame(1.0 / 60);
    auto& fresh = engine.CreateObject({.name = "New"});  // may reuse the freed slot
    EXPECT_FALSE(old);
    EXPECT_EQ(Ref<GameObject>(fresh)->name(), "New");
}

TEST_F(LifecycleTest, QueriesFollowHierarchyAndActivity) {
    auto& root = engine.CreateObject({.name = "Root"});
    auto& a = engine.CreateObject({.name = "A", .parent = &root});
    auto& b = engine.CreateObject({.name = "B", .parent = &a, .active = false});
    auto& pb = b.AddComponent<Probe>();
    // B is inactive, so the default search passes over it; the argument true includes inactive
    // objects.
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &pb);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr);
    b.SetActive(true);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), &pb);
    EXPECT_EQ(b.GetComponentInParent<Probe>(), &pb);
    EXPECT_EQ(engine.FindByPath("Root/A/B"), &b);
    // The star stands for one level of the path, here A.
    EXPECT_EQ(engine.FindByPath("Root/*/B"), &b);
    EXPECT_EQ(root.Find("A/B"), &b);
    EXPECT_EQ(b.Path(), "Root/A/B");
}

TEST_F(LifecycleTest, SiblingIndexOrdersChildren) {
    auto& root = engine.CreateObject({.name = "Root"});
    auto& a = engine.CreateObject({.name = "A", .parent = &root});
    auto& b = engine.CreateObject({.name = "B", .parent = &root});
    auto& c = engine.CreateObject({.name = "C", .parent = &root});
    // Traced through: A B C becomes C A B, and moving A to the end gives C B A, which leaves B at
    // index 1.
    c.SetSiblingIndex(0);
    EXPECT_EQ(root.GetChild(0), &c);
    a.SetAsLastSibling();
    EXPECT_EQ(root.GetChild(2), &a);
    EXPECT_EQ(b.GetSiblingIndex(), 1);
}

TEST_F(LifecycleTest, RectLayoutFromAnchorsAndPivot) {
    auto& canvas = engine.CreateObject({.name = "Canvas", .rect = true});
    canvas.rect().sizeDelta = {1920, 1080};
    auto& panel = engine.CreateObject({.name = "Panel", .parent = &canvas});
    Transform& t = panel.rect();
    t.anchorMin = {0, 0};
    t.anchorMax = {0, 0};
    t.pivot = {0, 0};
    t.anchoredPosition = {10, 20};
    t.sizeDelta = {100, 50};
    // The canvas has its origin in the centre, so its lower left corner is at (-960, -540).
    // Anchors and pivot are all at that corner, and the anchored position is simply added to it.
    EXPECT_EQ(t.position(), (Vec3{-960 + 10, -540 + 20, 0}));
    auto& stretch = engine.CreateObject({.name = "Fill", .parent = &canvas});
    stretch.transform().StretchToParent();
    EXPECT_EQ(stretch.transform().size(), (Vec2{1920, 1080}));
    t.SetPosition({0, 0, 0});
    // Setting the world position works backwards to the anchored one: from the corner at -960 it
    // takes +960 to reach 0.
    EXPECT_FLOAT_EQ(t.anchoredPosition.x, 960);
    EXPECT_FLOAT_EQ(t.anchoredPosition.y, 540);
}

struct FixedStepCase {
    double frameDelta;
    int frames;
    int64_t expectedSteps;
};
class FixedStepAccumulation : public ::testing::TestWithParam<FixedStepCase> {};

TEST_P(FixedStepAccumulation, RunsWholeStepsOf128thWithoutDrift) {
    auto [delta, frames, expected] = GetParam();
    Engine engine;
    for (int i = 0; i < frames; ++i) engine.Frame(delta);
    EXPECT_EQ(engine.time().fixedStepIndex, expected);
    // Exact equality is sound because 128 is a power of two, so every step count here divided by
    // it is an exact double.
    EXPECT_EQ(engine.time().fixedTime, static_cast<double>(expected) / 128.0);
}

// The expected count is the clamped game time multiplied by 128. Three frames of 1 s are cut to
// 1/3 s each, which makes 1 s and 128 steps; 480 frames of 1/60 s make 8 s and 1024 steps,
// although 1/60 has no exact double.
INSTANTIATE_TEST_SUITE_P(Frames, FixedStepAccumulation,
                         ::testing::Values(FixedStepCase{1.0 / 128, 1024, 1024},  // 8 s exactly
                                           FixedStepCase{1.0 / 64, 320, 640},     // 5 s exactly
                                           FixedStepCase{1.0 / 60, 480, 1024},    // 8 s of 60 Hz frames
                                           FixedStepCase{1.0, 3, 128},            // clamped to 1/3 s per frame
                                           FixedStepCase{0.0, 10, 0},
                                           FixedStepCase{1.0 / 60, 108000, 230400},   // 30 minutes at 60 Hz
                                           FixedStepCase{1.0 / 144, 259200, 230400},  // 30 minutes at 144 Hz
                                           FixedStepCase{1e-5, 100000, 128}));  // frames shorter than one audio frame

// A host clock's deltas are not whole audio frames (here a 60 Hz display with jitter); the
// parts of a frame carry over, so 30 minutes are still exactly 30 minutes of fixed steps.
TEST(EngineTime, ThirtyMinutesOfJitteryFramesAreExactly230400Steps) {
    Engine engine;
    const int frames = 108000;
    double previous = 0;
    for (int i = 1; i <= frames; ++i) {
        const double jitter = (i % 7 - 3) * 0.0004;  // seconds, +-1.2 ms
        // Jitter is added to the absolute time, not to each delta, so it does not pile up. It
        // falls by at most 2.4 ms between frames 16.7 ms apart, so time keeps moving forward, and
        // the last frame is pinned to 1800 s.
        const double now = i == frames ? 1800.0 : i * (1800.0 / frames) + jitter;
        engine.Frame(now - previous);
        previous = now;
    }
    EXPECT_EQ(engine.time().fixedStepIndex, 230400);
    EXPECT_EQ(engine.time().timeFrames, 1800 * 48000);
    EXPECT_EQ(engine.time().time, 1800.0);
    EXPECT_EQ(engine.time().unscaledTime, 1800.0);
}

TEST(EngineTime, BrokenHostDeltasStopTimeInsteadOfPoisoningIt) {
    Engine engine;
    engine.Frame(std::nan(""));
    engine.Frame(-1);
    engine.Frame(1.0 / 64);
    // The NaN and the negative delta count as no time at all, so only the last frame's 1/64 s
    // remains, which is two fixed steps.
    EXPECT_EQ(engine.time().time, 1.0 / 64);
    EXPECT_EQ(engine.time().fixedStepIndex, 2);
}

TEST(EngineTime, TimeScaleAffectsGameTimeNotUnscaled) {
    Engine engine;
    engine.SetTimeScale(0.5f);
    engine.Advance(1.0, 1.0 / 64);
    EXPECT_DOUBLE_EQ(engine.time().unscaledTime, 1.0);
    EXPECT_DOUBLE_EQ(engine.time().time, 0.5);
    // Fixed steps follow the scaled time: 0.5 s * 128 = 64, not the 128 of the unscaled second.
    EXPECT_EQ(engine.time().fixedStepIndex, 64);
}

TEST(EngineRandom, SeededSequencesRepeat) {
    Random a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(0, 10);
        EXPECT_EQ(x, b.Range(0, 10));
        EXPECT_GE(x, 0);
        // The upper bound is exclusive, so Range(0, 10) gives 0 to 9.
        EXPECT_LT(x, 10);
    }
    EXPECT_NE(a.NextU32(), c.NextU32());
}

TEST(EngineLog, CaptureSeesLines) {
    // Has to exist before the lines are logged. Each level is kept in a list of its own, so the
    // error does not show up among the infos.
    LogCapture capture;
    Log::Info("hello");
    Log::Error("bad thing");
    EXPECT_EQ(capture.Infos(), std::vector<std::string>{"hello"});
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"bad thing"});
}

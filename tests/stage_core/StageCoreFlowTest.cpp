// What both stages share, run once on each: the first placement sounds at once and later ones
// join the next tick on its frame, every tick on the grid of the first start, mute that keeps
// time, preview, removal, the delayed clock stop, slots appearing one by one, a drop on a
// chosen slot, a full stage.
// Each stage is driven through its own fixture; the two adapters below say, in the stage's
// terms, what a palette entry is and what the mix should carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/beat_mixer/MixBeatsFixture.h"
#include "tests/stage/StageFixture.h"

namespace {

using namespace grooble;

// The music stage: eight characters on a 4 s loop (long enough that a panel press, 0.6 s,
// never straddles a tick), six slots. Level items have no pan here, so every performer is
// centred and the left side hears its impulse as it is.
class MusicStage : public stage_testing::StageFixture {
protected:
    static constexpr int kSlots = 6;

    void SetUp() override {
        level = MakeLevel("alpha", 8, 4.0f);
        Open(*level);
    }
    StageManagerCore& Core() { return *manager; }
    int64_t LoopFrames() const { return Frames(level->timeReset); }
    double LoopSeconds() const { return level->timeReset; }
    GameObject& EntryIcon(int entry) { return Icon(entry); }
    // The palette shows `entry`'s character as on the stage (greyed).
    bool ShownPlaced(int entry) { return !Entry(entry).isAvailable(); }
    const void* ContentOf(int entry) const { return level->levelItems.at(size_t(entry)).get(); }
    // The left side of `entry`'s clip of `variation` (0: the first) sounding from `slot`.
    float Heard(int entry, int variation, int /*slot*/) const { return Amp(entry, variation); }
    // Opens the stage again (another level) without waiting for its slots.
    void Reopen() { stage->OnLoadGamePlay(MakeLevel("beta", 2)); }
    // Where a dragged icon is let go to land in `slot`.
    GameObject& DropTarget(int slot) { return At(Slot(slot).gameObject().Path() + "/DropSlot"); }

    LevelAsset* level = nullptr;
};

// Mix Beats: five saved monsters on the mode's 5 s loop, four slots. Beat B has an alternate
// clip, beat C has none; monsters are spread by slot, so the left side hears them panned.
class MixBeatsStage : public beats_testing::MixBeatsFixture {
protected:
    static constexpr int kSlots = 4;
    static constexpr const char* kBeats[] = {"B", "B", "C", "B", "C"};

    void SetUp() override {
        for (int i = 0; i < 5; ++i) Save(3 + 2 * i, kBeats[i]);
        Open();
    }
    StageManagerCore& Core() { return *manager; }
    int64_t LoopFrames() const { return beats_testing::kLoopFrames; }
    double LoopSeconds() const { return CharactersModeMixBeatsController::kLoopSeconds; }
    GameObject& EntryIcon(int entry) { return Icon(entry); }
    // The palette's icon is gone while its monster is on the stage.
    bool ShownPlaced(int entry) { return !Icon(entry).activeSelf(); }
    const void* ContentOf(int entry) { return Entry(entry).charactersMixInfo; }
    float Heard(int entry, int variation, int slot) const {
        const bool b = std::string(kBeats[entry]) == "B";
        return Left(b ? (variation == 0 ? kAmpB : kAmpB2) : kAmpC, slot);
    }
    void Reopen() {
        mode->OnHideMode();
        menu->OnClickMixBeatsHandler();
    }
    GameObject& DropTarget(int slot) { return Slot(slot).gameObject(); }
};

template <class Stage>
class StageCoreFlow : public Stage {
protected:
    StagePerformerCore* P(int slot) {
        std::vector<StageSlotCore*> slots = this->Core().StageSlots();
        return size_t(slot) < slots.size() ? slots[size_t(slot)]->Performer() : nullptr;
    }
    TimeCondition& LoopClock() { return *this->Core().timeConditionReset; }
};

using Stages = ::testing::Types<MusicStage, MixBeatsStage>;
class StageNames {
public:
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, MusicStage> ? "MusicStage" : "MixBeats";
    }
};
TYPED_TEST_SUITE(StageCoreFlow, Stages, StageNames);

TYPED_TEST(StageCoreFlow, SlotsAppearOneEveryFifthOfASecond) {
    this->Reopen();
    std::vector<size_t> counts, expected;
    for (int i = 0; i < TypeParam::kSlots; ++i) {
        counts.push_back(this->Core().StageSlots().size());
        expected.push_back(size_t(i + 1));
        this->Run(0.2);
    }
    EXPECT_EQ(counts, expected);
}

TYPED_TEST(StageCoreFlow, FirstPlacementSoundsAtOnceLaterOnesJoinAtTheNextTickOnTheSameFrame) {
    this->Tap(this->EntryIcon(0));
    StagePerformerCore* a = this->P(0);
    ASSERT_NE(a, nullptr);
    const int64_t first = this->StartOf(a);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(this->LoopClock().isRunning());
    EXPECT_TRUE(this->LoopClock().gameObject().activeSelf());
    EXPECT_LT(this->LoopClock().timeCurrentValue(), 0.35f);  // restarted from zero at the tap (+ the lock wait)
    EXPECT_TRUE(this->ShownPlaced(0));

    this->Run(0.2);
    this->Tap(this->EntryIcon(2));
    StagePerformerCore* b = this->P(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(this->StartOf(b), -1) << "a later placement waits for the tick";
    EXPECT_FALSE(b->IsMuted());

    this->Run(this->LoopSeconds());
    this->Flush();
    const int64_t tick = first + this->LoopFrames();
    EXPECT_EQ(this->StartOf(a), tick);
    EXPECT_EQ(this->StartOf(b), tick);
    // The rendered mix: A alone at its placement, then A's next variation and B on one frame.
    auto onsets = this->Onsets();
    ASSERT_GE(onsets.size(), 2u);
    EXPECT_EQ(onsets[0].first, first);
    EXPECT_NEAR(onsets[0].second, this->Heard(0, 0, 0), 1e-4);
    EXPECT_EQ(onsets[1].first, tick);
    EXPECT_NEAR(onsets[1].second, this->Heard(0, 1, 0) + this->Heard(2, 0, 1), 1e-3);
}

TYPED_TEST(StageCoreFlow, EveryTickLandsOnTheLoopGridOfTheFirstStart) {
    this->Tap(this->EntryIcon(0));
    const int64_t first = this->StartOf(this->P(0));
    this->Tap(this->EntryIcon(1));
    this->Tap(this->EntryIcon(2));
    this->Run(3 * this->LoopSeconds() + 0.5);
    this->Flush();
    auto onsets = this->Onsets();
    ASSERT_GE(onsets.size(), 4u);
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_EQ(onsets[i].first, first + int64_t(i) * this->LoopFrames()) << "onset " << i;
    // From the first tick on all three sound together, each on its own next variation.
    EXPECT_NEAR(onsets[1].second, this->Heard(0, 1, 0) + this->Heard(1, 0, 1) + this->Heard(2, 0, 2), 1e-3);
    EXPECT_NEAR(onsets[2].second, this->Heard(0, 0, 0) + this->Heard(1, 1, 1) + this->Heard(2, 1, 2), 1e-3);
}

TYPED_TEST(StageCoreFlow, MuteKeepsTimingAndUnmuteRejoinsOnTheGrid) {
    this->Tap(this->EntryIcon(0));
    this->Tap(this->EntryIcon(1));
    this->Run(this->LoopSeconds());  // past the tick: both sound, both on their next variations
    StagePerformerCore* b = this->P(1);
    ASSERT_NE(b, nullptr);
    const int64_t bStart = this->StartOf(b);
    this->Press(b, *b->muteButton);
    EXPECT_TRUE(b->IsMuted());
    EXPECT_TRUE(b->iconMute->activeSelf());
    EXPECT_FALSE(b->canvas->overrideSorting);
    EXPECT_EQ(b->audioSource->volume(), 0.0f);
    const size_t mark = this->mix.size() / 2;
    this->Run(this->LoopSeconds());  // a tick while muted: only A is heard
    EXPECT_EQ(this->StartOf(b), bStart) << "no restart while muted";
    EXPECT_TRUE(b->audioSource->isPlaying()) << "muted is silent, not stopped";
    this->Press(b, *b->muteButton);  // unmute mid-loop
    EXPECT_FALSE(b->IsMuted());
    EXPECT_FALSE(b->iconMute->activeSelf());
    EXPECT_EQ(b->audioSource->volume(), 1.0f);
    EXPECT_TRUE(b->audioSource->isPlaying());
    EXPECT_EQ(b->canvas->sortingOrder, StagePerformerCore::kFrontSortingOrder);
    EXPECT_EQ(this->StartOf(b), bStart) << "unmuting does not restart the sound";
    this->Run(this->LoopSeconds());
    this->Flush();
    auto onsets = this->Onsets(int64_t(mark));
    ASSERT_GE(onsets.size(), 2u);
    EXPECT_EQ(onsets[1].first - onsets[0].first, this->LoopFrames());
    EXPECT_NEAR(onsets[0].second, this->Heard(0, 0, 0), 1e-4) << "B silent while muted";
    // A was on its first variation at the muted tick; B kept the variation it was due to play.
    EXPECT_NEAR(onsets[1].second, this->Heard(0, 1, 0) + this->Heard(1, 1, 1), 1e-3) << "B back on A's frame";
}

TYPED_TEST(StageCoreFlow, PreviewOfAThenBThenBackToAll) {
    for (int i = 0; i < 3; ++i) this->Tap(this->EntryIcon(i));
    StagePerformerCore* a = this->P(0);
    StagePerformerCore* b = this->P(1);
    StagePerformerCore* c = this->P(2);
    ASSERT_TRUE(a && b && c);
    this->Press(c, *c->muteButton);  // muted by hand before the preview
    this->Press(a, *a->previewButton);
    EXPECT_TRUE(a->IsPreview());
    EXPECT_FALSE(a->IsMuted());
    EXPECT_TRUE(b->IsMuted());
    EXPECT_TRUE(this->Core().bgPreviewObject->activeSelf());
    this->Press(b, *b->previewButton);
    EXPECT_FALSE(a->IsPreview());
    EXPECT_TRUE(a->IsMuted());
    EXPECT_TRUE(b->IsPreview());
    EXPECT_FALSE(b->IsMuted());
    EXPECT_EQ(b->canvas->sortingOrder, StagePerformerCore::kFrontSortingOrder);
    // The next tick restarts only the previewed one.
    const int64_t beforeA = this->StartOf(a), beforeB = this->StartOf(b);
    this->Run(this->LoopSeconds());
    EXPECT_EQ(this->StartOf(a), beforeA);
    EXPECT_GT(this->StartOf(b), beforeB);
    this->Press(b, *b->previewButton);
    EXPECT_FALSE(b->IsPreview());
    for (auto* p : {a, b, c}) EXPECT_FALSE(p->IsMuted()) << "everybody resumes, also the hand-muted";
    EXPECT_FALSE(this->Core().bgPreviewObject->activeSelf());
}

TYPED_TEST(StageCoreFlow, RemovingThePreviewedPerformerResumesTheRest) {
    this->Tap(this->EntryIcon(0));
    this->Tap(this->EntryIcon(1));
    StagePerformerCore* b = this->P(1);
    ASSERT_NE(b, nullptr);
    this->Press(b, *b->previewButton);
    EXPECT_TRUE(this->P(0)->IsMuted());
    EXPECT_TRUE(this->Core().bgPreviewObject->activeSelf());
    this->Press(b, *b->removeButton);
    this->Run(0.2);
    EXPECT_EQ(this->P(1), nullptr);
    ASSERT_NE(this->P(0), nullptr);
    EXPECT_FALSE(this->P(0)->IsMuted());
    EXPECT_FALSE(this->Core().bgPreviewObject->activeSelf());
    EXPECT_FALSE(this->ShownPlaced(1)) << "the palette has its character back";
    EXPECT_TRUE(this->LoopClock().isRunning()) << "one performer still plays";
}

TYPED_TEST(StageCoreFlow, RemovingTheLastPerformerStopsTheClockATenthOfASecondLaterOnUnscaledTime) {
    this->Tap(this->EntryIcon(0));
    this->engine.SetTimeScale(0.25f);  // the stop waits on unscaled time
    this->P(0)->removeButton->ClickEvent.Invoke();
    this->Run(0.05);
    EXPECT_TRUE(this->LoopClock().gameObject().activeSelf());
    this->Run(0.07);
    EXPECT_FALSE(this->LoopClock().gameObject().activeSelf());
    EXPECT_FALSE(this->LoopClock().isRunning());
    EXPECT_FALSE(this->ShownPlaced(0));
    this->engine.SetTimeScale(1);
    this->Tap(this->EntryIcon(1));
    EXPECT_LT(this->LoopClock().timeCurrentValue(), 0.35f) << "a new placement starts from zero";
}

TYPED_TEST(StageCoreFlow, DragFillsTheChosenSlotSoundingFromThereAndAnOccupiedSlotRefuses) {
    const size_t mark = this->mix.size() / 2;
    this->Drag(this->EntryIcon(0), this->DropTarget(2));
    StagePerformerCore* p = this->P(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(this->P(0), nullptr);
    EXPECT_TRUE(p->StandsFor(this->ContentOf(0)));
    EXPECT_TRUE(this->ShownPlaced(0));
    EXPECT_TRUE(this->LoopClock().isRunning()) << "the first performer starts the clock";
    this->Drag(this->EntryIcon(1), this->DropTarget(2));
    EXPECT_FALSE(this->ShownPlaced(1));
    EXPECT_TRUE(this->EntryIcon(1).activeSelf());
    EXPECT_EQ(this->Core().GetCharacterCount(), 1);
    EXPECT_EQ(this->P(2), p);
    // On the mix: the dropped one alone, from its slot, on the frame its clip started.
    this->Flush();
    const auto onsets = this->Onsets(int64_t(mark));
    ASSERT_FALSE(onsets.empty());
    EXPECT_EQ(onsets[0].first, this->StartOf(p));
    EXPECT_NEAR(onsets[0].second, this->Heard(0, 0, 2), 1e-4);
    // Its remove button gives the palette its character back.
    this->Press(p, *p->removeButton);
    EXPECT_FALSE(this->ShownPlaced(0));
}

TYPED_TEST(StageCoreFlow, AFullStageRefusesAnotherCharacter) {
    const int n = TypeParam::kSlots;
    for (int i = 0; i < n; ++i) this->Tap(this->EntryIcon(i));
    EXPECT_EQ(this->Core().GetCharacterCount(), n);
    EXPECT_TRUE(this->Core().IsFull());
    this->Tap(this->EntryIcon(n));
    EXPECT_FALSE(this->ShownPlaced(n));
    EXPECT_TRUE(this->EntryIcon(n).activeSelf()) << "the entry keeps its icon";
    EXPECT_EQ(this->Core().GetCharacterCount(), n);
    for (int s = 0; s < n; ++s) {
        ASSERT_NE(this->P(s), nullptr);
        EXPECT_TRUE(this->P(s)->StandsFor(this->ContentOf(s))) << "slot " << s;
    }
}

}  // namespace

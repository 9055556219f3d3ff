// Mix Beats' own flows end to end: palette heights and order, pan by slot, beat dances and
// variations with the missing-alternate fallback, idle while muted, icons and placeholders,
// reset, back, the slots' Mix Monsters button, drag and drop. What it shares with the music
// stage (placement and the loop clock, mute, preview, removal, a full stage) runs on both in
// tests/stage_core.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "tests/beat_mixer/MixBeatsFixture.h"

namespace beats_testing {
namespace {

// One row of the height table: how many monsters are saved and the height the palette's container
// must then have. Each full row of four adds 330, a partial last row counts as a full 330, and the
// extra 10 appears only when no row is partial: 5 monsters give 2 * 330 = 660, 8 give 2 * 330 + 10
// = 670, and none give 10.
struct PaletteCase {
    int monsters;
    float height;
};
// The fixture already brings the test base class, so only the parameter interface is added here.
class PaletteHeight : public MixBeatsFixture, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(PaletteHeight, RowsOfFourAt330PlusTenOrAPartialRow) {
    const auto [monsters, height] = GetParam();
    // Saved before opening, because the palette is filled from the record when the mode opens. Ids
    // start at 10 so that an id can't be mistaken for an entry's index in the order check below.
    for (int i = 0; i < monsters; ++i) Save(10 + i, "B");
    Open();
    ASSERT_EQ(mode->lstItems.size(), size_t(monsters));
    EXPECT_FLOAT_EQ(mode->container->rect().sizeDelta.y, height);
    EXPECT_EQ(mode->emptyState->activeSelf(), monsters == 0) << "the friendly empty state shows only with no monster";
    for (int i = 0; i < monsters; ++i) EXPECT_EQ(Entry(i).charactersMixInfo->id, 10 + i) << "saved order";
}
// The counts sit on both sides of a full row, where the extra 10 comes and goes.
INSTANTIATE_TEST_SUITE_P(Table, PaletteHeight,
                         ::testing::Values(PaletteCase{0, 10}, PaletteCase{3, 330}, PaletteCase{4, 340},
                                           PaletteCase{5, 660}, PaletteCase{8, 670}));

// Three saved monsters in an open mode with an empty stage. Entries 0 and 1 (ids 3 and 5) share
// beat B, which has an alternate clip; entry 2 (id 7) has beat C, which has none. Tests here
// address icons by entry index but check performers by id.
class MixBeatsFlow : public MixBeatsFixture {
protected:
    void SetUp() override {
        Save(3, "B");
        Save(5, "B");
        Save(7, "C");
        Open();
    }
};

TEST_F(MixBeatsFlow, OpeningShowsAFreshPaletteWithTheNewestMonsterLastAndSlotsOneEveryFifth) {
    EXPECT_TRUE(mode->isOpen());
    // The loop clock's period has to match the 5 s clips (kLoopFrames), and the clock's object
    // stays inactive while nobody is on stage.
    EXPECT_EQ(manager->timeReset, 5.0f);
    EXPECT_FALSE(Clock().gameObject().activeSelf());
    ASSERT_EQ(mode->lstItems.size(), 3u);
    // A monster made while the mode is closed is the last entry at the next opening.
    mode->OnHideMode();
    // Written after the mode is hidden, so only a palette rebuilt at the next opening can show it.
    Save(9, "C");
    menu->OnClickMixBeatsHandler();
    std::vector<size_t> counts;
    // The count is read before each wait, so the samples fall at 0, 0.2, 0.4 and 0.6 s: the first
    // slot must exist as soon as the click returns, without a frame in between.
    for (int i = 0; i < 4; ++i) {
        counts.push_back(manager->Slots().size());
        Run(0.2);
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 4}));
    ASSERT_EQ(mode->lstItems.size(), 4u);
    EXPECT_EQ(Entry(3).charactersMixInfo->id, 9);
    Run(0.6);  // the placeholders' slides
    for (SoundMixItem* slot : manager->Slots()) {
        EXPECT_TRUE(slot->defaultSound->activeSelf());
        EXPECT_FLOAT_EQ(slot->defaultSound->rect().anchoredPosition.y, SoundMixItem::kRestY);
    }
}

// The first monster on an empty stage dances at once, while one added mid-loop waits for the next
// tick so that it joins in step.
TEST_F(MixBeatsFlow, AMonsterDancesItsBeatFromItsFirstTickAndStandsStillBefore) {
    Tap(Icon(0));
    CharacterMixController* a = Performer(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Dance(a), "B");
    // Puts the second placement about a second into the loop. The 5 s run further down is a whole
    // period, so it must cross a tick wherever in the loop it starts.
    Run(1.0);
    Tap(Icon(2));
    CharacterMixController* c = Performer(1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Dance(c), "") << "still: no beat animation before its first tick";
    Run(5.0);
    EXPECT_EQ(Dance(c), "C");
}

TEST_F(MixBeatsFlow, MonstersAreSpreadLeftToRightBySlot) {
    const int slots = int(manager->Slots().size());
    ASSERT_GE(slots, 3);
    for (int i = 0; i < slots && i < 3; ++i) Tap(Icon(i));
    // Monsters placed after the first stay silent until the next tick, so a full loop is run
    // before the pans are read.
    Run(5.0);
    Flush();
    EXPECT_FLOAT_EQ(Performer(0)->audioSource->pan(), -StagePerformerCore::kSpreadPan);
    EXPECT_LT(Performer(1)->audioSource->pan(), 0.0f);
    EXPECT_GT(Performer(1)->audioSource->pan(), Performer(0)->audioSource->pan());
    // The first slot's impulse at the first placement is louder on the left.
    const auto onsets = Onsets();
    ASSERT_FALSE(onsets.empty());
    // The onset frame is moved on by the mixer's latency to find the impulse in the rendered mix,
    // then doubled because the samples are interleaved: left at `at`, right at `at + 1`.
    const size_t at = size_t(onsets[0].first + audio::Mixer::kLatencyFrames) * 2;
    EXPECT_GT(mix[at], mix[at + 1]);
}

// Both lists hold three values: right after placement, after the first tick and after the second.
struct VariationCase {
    int entry;  // 0: beat B, with "_2"; 2: beat C, without
    std::vector<std::string> dances, clips;
};
class Variations : public MixBeatsFlow, public ::testing::WithParamInterface<VariationCase> {};

TEST_P(Variations, AlternateOnSoundingTicksWithTheMainClipWhenThereIsNoAlternate) {
    const VariationCase& c = GetParam();
    Tap(Icon(c.entry));
    CharacterMixController* p = Performer(0);
    ASSERT_NE(p, nullptr);
    // The first monster starts the clock and sounds straight away, so the first values are taken
    // without any wait.
    std::vector<std::string> dances{Dance(p)}, clips{p->audioSource->clip.name()};
    for (int tick = 0; tick < 2; ++tick) {
        Run(5.0);
        dances.push_back(Dance(p));
        clips.push_back(p->audioSource->clip.name());
    }
    EXPECT_EQ(dances, c.dances);
    EXPECT_EQ(clips, c.clips);
    EXPECT_TRUE(p->audioSource->loop());
    // Holds for both beats: the index advances on each sounding tick even when the clip has no
    // alternate to switch to.
    EXPECT_EQ(p->soundIndex, 2);
    // Muted through a tick: no restart and no advance.
    Press(p, *p->muteButton);
    // Taken after the mute press, so the comparison below covers only the tick that passes while
    // muted.
    const int64_t before = StartOf(p);
    Run(5.0);
    EXPECT_EQ(p->soundIndex, 2);
    EXPECT_EQ(StartOf(p), before);
    EXPECT_TRUE(p->audioSource->isPlaying()) << "muted is silent, not stopped";
}
// Beat C still alternates its dance, C to C2, but keeps its main clip because there is no
// "Beats/C_2" in the catalogue. Dance and clip therefore have to be chosen separately.
INSTANTIATE_TEST_SUITE_P(Table, Variations,
                         ::testing::Values(VariationCase{0, {"B", "B2", "B"}, {"Beats/B", "Beats/B_2", "Beats/B"}},
                                           VariationCase{2, {"C", "C2", "C"}, {"Beats/C", "Beats/C", "Beats/C"}}));

// The second monster first sounds at the tick, which makes B2 its next variation. The tick that
// passes while it is muted must not use that up, so unmuting shows B2 and not B.
TEST_F(MixBeatsFlow, MuteGoesIdleAndUnmuteRestartsTheDanceFromItsFirstFrame) {
    Tap(Icon(0));
    Tap(Icon(1));
    Run(5.0);  // past the tick: both sound, both on their alternates next
    CharacterMixController* b = Performer(1);
    Press(b, *b->muteButton);
    EXPECT_EQ(Dance(b), "Idle");
    EXPECT_FALSE(b->vfxPlayMusic->activeSelf());
    Run(5.0);
    Press(b, *b->muteButton);  // unmute mid-loop
    EXPECT_EQ(Dance(b), "B2") << "the variation the next tick plays";
    EXPECT_LT(DanceTime(b), 0.35) << "from its first frame (set at the press, 0.3 s of taps ago)";
    EXPECT_TRUE(b->vfxPlayMusic->activeSelf());
}

// Both taps fall within the first loop, so the second monster was still waiting for its first
// tick, with no animation. Being muted by someone else's preview has to start Idle from that state
// too.
TEST_F(MixBeatsFlow, AMonsterMutedByAnothersPreviewGoesIdle) {
    Tap(Icon(0));
    Tap(Icon(1));
    Press(Performer(0), *Performer(0)->previewButton);
    EXPECT_TRUE(Performer(1)->IsMuted());
    EXPECT_EQ(Dance(Performer(1)), "Idle");
}

TEST_F(MixBeatsFlow, PreviewKeyIsTheMonsterIdAsAnInteger) {
    Tap(Icon(0));
    Tap(Icon(1));
    // The text "5" looks like the second monster's id but matches no one, so even that monster is
    // muted as if another were previewed. The same number sent as an int32_t selects it.
    Observer::Instance().Notify(ObserverKey::PREVIEW_MODE, grooble::ObserverData(std::string("5")));
    EXPECT_TRUE(Performer(1)->IsMuted()) << "a text payload names no monster";
    Observer::Instance().Notify(ObserverKey::PREVIEW_MODE, grooble::ObserverData(int32_t(5)));
    EXPECT_TRUE(Performer(1)->IsPreview());
    EXPECT_TRUE(Performer(0)->IsMuted());
}

// Covers both ways onto the stage and both ways off: a tap fills the first free slot and a drag
// fills the slot it ends on, then one monster leaves by its cancel button and the other by its
// remove button. The icon must return either way.
TEST_F(MixBeatsFlow, IconHidesWhileOnStageAndReturnsOnRemoval) {
    Tap(Icon(0));
    EXPECT_FALSE(Icon(0).activeSelf());
    EXPECT_FALSE(Slot(0).defaultSound->activeSelf()) << "the placeholder hides under the monster";
    Drag(Icon(1), Slot(2).gameObject());
    ASSERT_NE(Performer(2), nullptr) << "dropped on the slot it was dragged to";
    EXPECT_EQ(Performer(2)->Config()->id, 5);
    EXPECT_FALSE(Icon(1).activeSelf());
    Press(Performer(0), *Performer(0)->cancelButton);
    EXPECT_TRUE(Icon(0).activeSelf());
    EXPECT_TRUE(Slot(0).defaultSound->activeSelf()) << "the placeholder is back";
    Press(Performer(2), *Performer(2)->removeButton);
    Run(0.2);
    EXPECT_TRUE(Icon(1).activeSelf());
}

// Pointer movement is in screen units, while the icon moves inside a scaled parent, so the scale
// has to be divided out. At a scale of 0.8, for example, an uncorrected 360 would move the icon
// only 288.
TEST_F(MixBeatsFlow, ADraggedIconStaysUnderThePointerThoughThePaletteIsDrawnSmaller) {
    const Vec2 start = CenterOf(Icon(2));
    Pointer(PointerPhase::Down, start);
    for (int i = 1; i <= 6; ++i) Pointer(PointerPhase::Move, start + Vec2{-60.f * float(i), -40.f * float(i)});
    // Read while the pointer is still down, since letting go ends the drag and the icon no longer
    // follows.
    const Vec2 at = CenterOf(Icon(2));
    EXPECT_NEAR(at.x - start.x, -360, 2);
    EXPECT_NEAR(at.y - start.y, -240, 2);
    Pointer(PointerPhase::Up, start + Vec2{-360, -240});
}

TEST_F(MixBeatsFlow, ADropOnAnOccupiedSlotIsRefusedAndTheIconFliesBack) {
    Tap(Icon(0));
    Drag(Icon(1), Slot(0).gameObject());
    EXPECT_EQ(Performer(0)->Config()->id, 3);
    EXPECT_TRUE(Icon(1).activeSelf());
    // Zero is the icon's resting place within its entry, so this shows it went back and was not
    // left where it was dropped.
    EXPECT_EQ(Icon(1).rect().anchoredPosition, (Vec2{0, 0}));
    // The refused monster must not be moved on to another free slot either.
    for (int s = 1; s < 4; ++s) EXPECT_EQ(Performer(s), nullptr);
}

// Thirty monsters make seven full rows and one of two. The plain fixture is used so that the
// palette holds just these, with ids equal to their indices.
TEST_F(MixBeatsFixture, ALongPaletteScrollsToItsLastMonster) {
    for (int i = 0; i < 30; ++i) Save(i, "B");
    Open();
    GameObject& viewport = At("Canvas/MixBeatsView/Palette/Viewport");
    // An entry counts as in view when its centre lies within the viewport's height; only the
    // vertical distance matters.
    auto inView = [&](GameObject& g) {
        const Vec2 c = CenterOf(g), v = CenterOf(viewport);
        return std::abs(c.y - v.y) < viewport.transform().rect().height / 2;
    };
    EXPECT_TRUE(inView(Icon(0)));
    EXPECT_FALSE(inView(Icon(29))) << "eight rows do not fit at once";
    // A drag on the list between the entries scrolls it.
    const Vec2 from = CenterOf(viewport) + Vec2{0, -300};
    Pointer(PointerPhase::Down, from);
    for (int i = 1; i <= 12; ++i) Pointer(PointerPhase::Move, from + Vec2{0, 60.f * float(i)});
    Pointer(PointerPhase::Up, from + Vec2{0, 720});
    Run(1.0);
    EXPECT_TRUE(inView(Icon(29)));
    // The tap shows that an entry reached by scrolling still takes input where it is drawn.
    Tap(Icon(29));
    ASSERT_NE(Performer(0), nullptr);
    EXPECT_EQ(Performer(0)->Config()->id, 29);
}

TEST_F(MixBeatsFixture, ResetOnAnEmptyStageOnlyLogs) {
    Save(1, "B");
    Open();
    const size_t slots = manager->Slots().size();
    // A rebuild would be back to the same number of slots within the second that follows, so the
    // count alone can't rule one out; the slot's identity can.
    SoundMixItem* first = &Slot(0);
    Tap(At("Canvas/MixBeatsView/BtnReset"));
    EXPECT_EQ(ResetEvents(), 1u);
    EXPECT_FALSE(manager->isResetting());
    Run(1.0);
    EXPECT_EQ(manager->Slots().size(), slots);
    EXPECT_EQ(&Slot(0), first) << "no rebuild";
}

TEST_F(MixBeatsFlow, ResetLowersSlotsEveryFifteenHundredthsReturnsIconsThenRebuilds) {
    Tap(Icon(0));
    Tap(Icon(1));
    SoundMixItem* slot0 = &Slot(0);
    GameObject& reset = At("Canvas/MixBeatsView/BtnReset");
    const Vec2 at = CenterOf(reset);
    Pointer(PointerPhase::Down, at);
    Pointer(PointerPhase::Up, at);  // the routine starts on this frame
    EXPECT_TRUE(manager->isResetting());
    EXPECT_EQ(ResetEvents(), 1u);
    Run(0.1);
    EXPECT_EQ(manager->GetCharacterCount(), 2) << "slot 0 is lowered; its performer goes 0.15 s later";
    Run(0.1);
    EXPECT_EQ(Performer(0), nullptr);
    EXPECT_NE(Performer(1), nullptr);
    EXPECT_TRUE(Icon(0).activeSelf());
    EXPECT_FALSE(Icon(1).activeSelf());
    Run(0.15);
    EXPECT_EQ(manager->GetCharacterCount(), 0);
    EXPECT_TRUE(Icon(1).activeSelf());
    Pointer(PointerPhase::Down, at);  // a second press while it runs only logs
    Pointer(PointerPhase::Up, at);
    EXPECT_EQ(ResetEvents(), 2u);
    // 0.35 s and the two frames of the second press have already passed; the added frame steps
    // just beyond 0.6 s. Had the second press restarted the routine, it would still be running
    // here.
    Run(0.6 - 0.35 - 2 * kFrame + kFrame);  // just past the last slot's 0.15 s: the rebuild has begun
    EXPECT_FALSE(manager->isResetting());
    std::vector<size_t> counts;
    for (int i = 0; i < 4; ++i) {
        counts.push_back(manager->Slots().size());
        Run(0.2);
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 4})) << "rebuilt once, one every 0.2 s";
    EXPECT_NE(&Slot(0), slot0);
    EXPECT_FALSE(Clock().gameObject().activeSelf());
}

TEST_F(MixBeatsFlow, BackWhilePlayingSilencesEveryBeatAndGivesTheMenuItsBarAndMusic) {
    Tap(Icon(0));
    Tap(Icon(1));
    Run(5.0);
    EXPECT_FALSE(bar->gameObject().activeInHierarchy() && bar->soundMusicUis.at(0)->gameObject().activeInHierarchy())
        << "the player bar is hidden while the mode is open";
    Tap(At("Canvas/MixBeatsView/TopBar/BtnBack"));
    EXPECT_FALSE(mode->isOpen());
    EXPECT_TRUE(mode->lstItems.empty());
    EXPECT_TRUE(manager->Slots().empty());
    EXPECT_FALSE(Clock().isRunning());
    // Asks the mixer itself, so a voice left behind by a performer that is already gone is found
    // too. Finding "Beats/" at position 0 would mean one of the mode's clips.
    for (const audio::VoiceInfo& v : audio->mixer().Voices())
        EXPECT_EQ(v.clip.rfind("Beats/", 0), std::string::npos) << "still sounding: " << v.clip;
    EXPECT_TRUE(bar->soundMusicUis.at(0)->gameObject().activeInHierarchy());
    // Silent on the rendered mix from here on.
    const size_t mark = mix.size() / 2;
    // Longer than one 5 s loop, because each clip has a single impulse on its first frame: a loop
    // left running could look silent for almost 5 s.
    Run(6.0);
    Flush();
    EXPECT_TRUE(Onsets(int64_t(mark)).empty());
}

// The same teardown as Back, except that the player bar must stay hidden because another mode
// takes over from here.
TEST_F(MixBeatsFlow, ASlotsMixMonstersButtonClosesTheModeForANewMonster) {
    Tap(Icon(0));
    Tap(At(Slot(1).gameObject().Path() + "/BtnMixMonsters"));
    EXPECT_FALSE(mode->isOpen());
    EXPECT_TRUE(mode->lstItems.empty());
    EXPECT_TRUE(manager->Slots().empty());
    EXPECT_FALSE(Clock().isRunning());
    EXPECT_FALSE(bar->soundMusicUis.at(0)->gameObject().activeInHierarchy()) << "Mix Monsters keeps the bar hidden";
}

TEST_F(MixBeatsFlow, ATapOnAnIconDraggedAwayFromItsPlaceDoesNothing) {
    Icon(0).rect().anchoredPosition = {40, 0};
    // Called directly so that the entry's own position check is what refuses the click, whatever
    // the event system would have delivered.
    Entry(0).OnClickItem();
    EXPECT_EQ(manager->GetCharacterCount(), 0);
    EXPECT_TRUE(Icon(0).activeSelf());
}

TEST_F(MixBeatsFixture, ADestroyedStageLeavesTheBusAlone) {
    auto callbacks = [](const char* topic) { return Observer::Instance().CreateListObserverForTopic(topic).size(); };
    // Baselines are taken before opening because the observer is one shared instance that may hold
    // other subscribers. The test compares against these counts, not against zero.
    const size_t preview = callbacks(ObserverKey::PREVIEW_MODE), playAll = callbacks(ObserverKey::PLAYALL_MODE);
    Save(1, "B");
    Open();
    Tap(Icon(0));
    ASSERT_GT(callbacks(ObserverKey::PREVIEW_MODE), preview);
    engine.Destroy(&mode->gameObject());
    Run(kFrame);
    EXPECT_EQ(callbacks(ObserverKey::PREVIEW_MODE), preview);
    EXPECT_EQ(callbacks(ObserverKey::PLAYALL_MODE), playAll);
    // Under ASan these would reach a freed manager if it had stayed subscribed.
    Observer::Instance().Notify(ObserverKey::PREVIEW_MODE, grooble::ObserverData(int32_t(1)));
    Observer::Instance().Notify(ObserverKey::PLAYALL_MODE);
}

}  // namespace
}  // namespace beats_testing

namespace beats_testing {
namespace {

// The web build streams the monster content after the menu: opening before it arrived waits.
class MixBeatsWaitsForContent : public MixBeatsFixture {
protected:
    // The group has to be marked as expected before the click; otherwise the mode would open at
    // once, as in the other tests. Each test then starts with the opening held back.
    MixBeatsWaitsForContent() {
        GameObject& g = engine.CreateObject({.name = "ContentWait", .rect = true});
        overlay = &g.AddComponent<ContentWaitOverlay>();
        g.SetActive(false);
        mode->waitOverlay = overlay;
        Save(1, "B");
        AssetCatalogue::Of(engine).ExpectGroup(MonsterContent::kGroup, {"monsters/pack.bin"}, 1000);
        menu->OnClickMixBeatsHandler();
        Run(0.1);
    }
    ContentWaitOverlay* overlay = nullptr;
};

TEST_F(MixBeatsWaitsForContent, OpensOnceTheMonstersArrive) {
    EXPECT_FALSE(mode->isOpen());
    EXPECT_TRUE(overlay->waiting());
    AssetCatalogue::Of(engine).ArriveGroup(MonsterContent::kGroup);
    // Long enough for the opening and all four slots, which appear 0.2 s apart.
    Run(1.0);
    EXPECT_FALSE(overlay->waiting());
    EXPECT_TRUE(mode->isOpen());
    EXPECT_EQ(mode->lstItems.size(), 1u);
    EXPECT_EQ(manager->Slots().size(), 4u);
}

// A cancelled wait never opens the mode, so Back can't restore the menu's bar; cancelling has to
// do it.
TEST_F(MixBeatsWaitsForContent, CancelGivesTheMenuBackItsBar) {
    overlay->Cancel();
    Run(0.1);
    EXPECT_FALSE(mode->isOpen());
    EXPECT_TRUE(bar->soundMusicUis.at(0)->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace beats_testing

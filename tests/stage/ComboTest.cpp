// Secret combos on the real stage: the bonus phrase starts on the loop-clock tick (the frame
// every performer restarts on, read in the rendered mix), ends on the grid when a member is
// muted or removed or when it has played through, never starts with a muted member, is stored
// once, replays from the top bar, and the hint's rule and timing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/stage/StageCombos.h"
#include "game/stage_core/StageRecorder.h"
#include "tests/stage/StageFixture.h"

namespace stage_testing {
namespace {

constexpr float kLoop = 2.0f;  // seconds: room for four taps inside one loop
constexpr float kMarker = 0.125f;
constexpr int64_t kMarkerAt = 480;  // frames into each of the phrase's loops (10 ms)

class ComboTest : public StageFixture {
protected:
    void SetUp() override {
        level = MakeLevel("alpha", 8, kLoop);
        AddCombo("alpha_trio", {0, 1, 2}, 1);
        AddCombo("alpha_quartet", {3, 4, 5, 6}, 2);
        Open(*level);
        combos = manager->combos.Get();
        ASSERT_NE(combos, nullptr);
    }

    // A phrase of `loops` loops, silent but for a marker kMarkerAt frames into loop i
    // (amplitude MarkerAmp(i)), so the rendered mix shows where it started and where it stopped.
    void AddCombo(const std::string& id, std::vector<int> members, int loops) {
        ComboAsset& c = level->combos.emplace_back();
        c.id = id;
        c.name = id;
        for (int k : members) c.members.push_back(level->levelItems[size_t(k)]->id);
        c.loops = loops;
        const int64_t loop = Frames(kLoop);
        std::vector<float> s(size_t(loops * loop) * 2, 0.0f);
        for (int i = 0; i < loops; ++i)
            s[size_t(i * loop + kMarkerAt) * 2] = s[size_t(i * loop + kMarkerAt) * 2 + 1] = MarkerAmp(i);
        c.phrase = audio::AudioClip::FromSamples(id, std::move(s));
    }
    static float MarkerAmp(int loop) { return kMarker + float(loop) / 256.0f; }

    void Place(std::initializer_list<int> icons) {
        for (int i : icons) Tap(Icon(i));
    }
    // Just past the next loop-clock tick.
    void RunPastTick() { Run(kLoop - manager->timeConditionReset->timeCurrentValue() + 0.05); }
    // Minutes of an empty stage in quarter-second frames, nothing rendered.
    void Idle(double seconds) {
        for (double t = 0; t < seconds; t += 0.25) engine.Frame(0.25);
    }
    int64_t Loop() const { return Frames(kLoop); }
    // Whether the rendered mix carries `amp` at mixer frame `frame`.
    bool Sounds(int64_t frame, float amp) const {
        for (const auto& [f, v] : Onsets())
            if (f == frame && std::abs(v - amp) < 1e-4f) return true;
        return false;
    }
    CharacterItemController* PerformerOf(int icon) {
        for (SoundGameplayItem* s : manager->Slots())
            if (auto* c = s->CurrentCharacterItemController();
                c && c->Config() == level->levelItems[size_t(icon)].get())
                return c;
        return nullptr;
    }

    LevelAsset* level = nullptr;
    StageCombos* combos = nullptr;
};

TEST_F(ComboTest, BonusStartsOnTheTickFrameInTheRenderedMix) {
    Place({0, 1, 2});
    const int64_t first = StartOf(Performer(0));
    EXPECT_EQ(combos->playing(), nullptr) << "the later members wait for the tick";
    RunPastTick();
    Flush();
    const int64_t tick = first + Loop();
    ASSERT_NE(combos->playing(), nullptr);
    EXPECT_EQ(combos->playing()->id, "alpha_trio");
    EXPECT_EQ(combos->startFrame(), tick);
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(StartOf(Performer(slot)), tick) << slot;
    EXPECT_TRUE(Sounds(tick + kMarkerAt, MarkerAmp(0))) << "the phrase starts on the frame the loops restart on";
    EXPECT_TRUE(combos->scene->activeSelf());
}

// The stage's record button keeps the mixer's output: a bonus played during a take is in it.
TEST_F(ComboTest, ATakeCarriesTheBonus) {
    Tap(manager->recorder->recordButton->gameObject());  // armed: the first placement's tick starts it
    Place({0, 1, 2});
    RunPastTick();
    ASSERT_NE(combos->playing(), nullptr);
    const int64_t start = combos->startFrame();
    Run(0.2);
    Tap(manager->recorder->recordButton->gameObject());
    Run(0.5);
    Flush();
    const audio::MixRecorder& take = audio->recorder();
    ASSERT_NE(take.take(), nullptr);
    const int64_t at = start + kMarkerAt - take.beganFrame();
    ASSERT_GT(take.take()->frames(), at);
    EXPECT_NEAR(take.take()->Sample(at, 0), MarkerAmp(0), 1e-3);
}

struct EndCase {
    const char* name;
    bool remove;  // else mute
};
class ComboEnds : public ComboTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ComboEnds, OnTheNextTickAfterAMemberLeaves) {
    Place({3, 4, 5, 6});
    const int64_t tick = StartOf(Performer(0)) + Loop();
    RunPastTick();
    ASSERT_NE(combos->playing(), nullptr);
    ASSERT_EQ(combos->startFrame(), tick);
    CharacterItemController* member = PerformerOf(4);
    Press(member, GetParam().remove ? *member->removeButton : *member->muteButton);
    EXPECT_NE(combos->playing(), nullptr) << "it plays on until the tick";
    RunPastTick();
    Flush();
    EXPECT_EQ(combos->playing(), nullptr);
    EXPECT_EQ(combos->endFrame(), tick + Loop());
    EXPECT_TRUE(Sounds(tick + kMarkerAt, MarkerAmp(0)));
    EXPECT_FALSE(Sounds(tick + Loop() + kMarkerAt, MarkerAmp(1))) << "stopped on the grid, not later";
    Run(0.5);  // the scene leaves as the end is heard
    EXPECT_FALSE(combos->scene->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Members, ComboEnds, ::testing::Values(EndCase{"Muted", false}, EndCase{"Removed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComboTest, PlaysThroughReturnsOnTheGridAndWaitsToBeFormedAgain) {
    LogCapture log;
    Place({0, 1, 2});
    const int64_t tick = StartOf(Performer(0)) + Loop();
    RunPastTick();
    ASSERT_NE(combos->playing(), nullptr);
    RunPastTick();  // one loop long: over on the next tick, members still on stage
    Flush();
    EXPECT_EQ(combos->playing(), nullptr);
    EXPECT_EQ(combos->endFrame(), tick + Loop());
    EXPECT_FALSE(Sounds(tick + Loop() + kMarkerAt, MarkerAmp(0))) << "not again while it stays formed";

    CharacterItemController* member = PerformerOf(1);
    Press(member, *member->muteButton);
    RunPastTick();  // a tick with the combo broken re-arms it
    Press(member, *member->muteButton);
    RunPastTick();
    ASSERT_NE(combos->playing(), nullptr) << "formed again, it plays again";
    EXPECT_EQ(log.Count("Bonus found alpha_trio"), 1u) << "stored once";
    EXPECT_EQ(PlayerPrefs::Of(engine).GetInt("alpha_trio"), 1);
    EXPECT_FALSE(PlayerPrefs::Of(engine).HasKey("alpha_quartet"));
    EXPECT_EQ(combos->Found(), std::vector<std::string>{"alpha_trio"});
    EXPECT_EQ(combos->bonusLabel->text, "Bonuses 1/2");
}

TEST_F(ComboTest, NeverStartsWithAMutedMember) {
    Place({0, 1, 2});
    CharacterItemController* member = PerformerOf(2);
    Press(member, *member->muteButton);  // before the tick that would have started it
    RunPastTick();
    EXPECT_EQ(combos->playing(), nullptr);
    EXPECT_FALSE(PlayerPrefs::Of(engine).HasKey("alpha_trio"));
    EXPECT_EQ(combos->startFrame(), -1);
    Press(member, *member->muteButton);
    RunPastTick();
    ASSERT_NE(combos->playing(), nullptr) << "unmuted, it joins on the next tick";
    EXPECT_EQ(combos->startFrame(), StartOf(PerformerOf(0))) << "on the tick the loops restart on";
}

TEST_F(ComboTest, PreviewingOneMemberAloneIsNotTheCombo) {
    Place({0, 1, 2});
    CharacterItemController* member = PerformerOf(0);
    Press(member, *member->previewButton);  // the others fall silent behind it
    RunPastTick();
    EXPECT_EQ(combos->playing(), nullptr);
}

TEST_F(ComboTest, TheTopBarReplaysAFoundComboOnAnEmptyStage) {
    Place({0, 1, 2});
    RunPastTick();
    ASSERT_NE(combos->playing(), nullptr);
    for (int i : {0, 1, 2}) Tap(Icon(i));  // the greyed entries take them back
    Run(0.5);
    ASSERT_EQ(manager->GetCharacterCount(), 0);
    EXPECT_EQ(combos->playing(), nullptr) << "no member left: no bonus";
    EXPECT_FALSE(manager->timeConditionReset->isRunning());

    Tap(combos->bonusButton->gameObject());
    ASSERT_NE(combos->playing(), nullptr);
    EXPECT_TRUE(combos->replaying());
    EXPECT_TRUE(manager->timeConditionReset->isRunning()) << "the replay is the tick";
    RunPastTick();
    EXPECT_EQ(combos->playing(), nullptr);
    EXPECT_FALSE(manager->timeConditionReset->isRunning()) << "the empty stage is left as it was";
}

TEST_F(ComboTest, NothingToReplayBeforeAFind) {
    Tap(combos->bonusButton->gameObject());
    EXPECT_EQ(combos->playing(), nullptr);
    EXPECT_FALSE(manager->timeConditionReset->isRunning());
    EXPECT_EQ(combos->bonusLabel->text, "Bonuses 0/2");
}

TEST_F(ComboTest, HintAfterMinutesWithoutAFindThenAgainAfterTheNext) {
    combos->hintSeconds = 20;       // the rule, not three minutes of frames
    Idle(combos->hintSeconds - 5);  // the level opened a moment before
    EXPECT_EQ(combos->hint(), "");
    EXPECT_FALSE(combos->hintLabel->gameObject().activeSelf());
    Idle(6);
    EXPECT_EQ(combos->hint(), "Hint: alpha_c0 is part of a secret combo");
    EXPECT_TRUE(combos->hintLabel->gameObject().activeSelf());

    Place({0, 1, 2});
    RunPastTick();
    ASSERT_NE(combos->playing(), nullptr);
    EXPECT_EQ(combos->hint(), "") << "a find takes the hint away and restarts its clock";
    EXPECT_FALSE(combos->hintLabel->gameObject().activeSelf());
    for (int i : {0, 1, 2}) Tap(Icon(i));
    Idle(combos->hintSeconds - 5);
    EXPECT_EQ(combos->hint(), "");
    Idle(6);
    EXPECT_EQ(combos->hint(), "Hint: alpha_c3 is part of a secret combo");
}

struct HintCase {
    const char* name;
    std::vector<std::string> found;
    std::vector<std::string> onStage;
    std::string member;
};
class HintRule : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintRule, NamesAMemberOfTheFirstUnfoundCombo) {
    LevelAsset level;
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g"}) level.AddItem().id = id;
    level.combos.resize(2);
    level.combos[0].id = "one";
    level.combos[0].members = {"a", "b", "c"};
    level.combos[1].id = "two";
    level.combos[1].members = {"d", "e", "f", "g"};
    const HintCase& c = GetParam();
    auto found = [&c](const std::string& id) { return std::find(c.found.begin(), c.found.end(), id) != c.found.end(); };
    EXPECT_EQ(StageCombos::HintMember(level, found, c.onStage), c.member);
}

INSTANTIATE_TEST_SUITE_P(Table, HintRule,
                         ::testing::Values(HintCase{"NothingFoundNothingPlaced", {}, {}, "a"},
                                           HintCase{"SkipsMembersAlreadyOnStage", {}, {"a", "x"}, "b"},
                                           HintCase{"AllOnStageNamesTheFirst", {}, {"a", "b", "c"}, "a"},
                                           HintCase{"FoundCombosAreSkipped", {"one"}, {"d"}, "e"},
                                           HintCase{"EverythingFound", {"one", "two"}, {}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stage_testing

// The open stage seen one way on both stages: kind, level, slots with their performers and
// ids, the reset button, and leaving for the home menu as the stage's own button does; none
// once the stage is left.
#include <gtest/gtest.h>

#include "game/session/OpenStage.h"
#include "game/stage_core/StagePerformerCore.h"
#include "tests/beat_mixer/MixBeatsFixture.h"
#include "tests/stage/StageFixture.h"

namespace {

using mix_code::StageKind;

// Looks up the open stage through FindOpenStage, on the music stage and on the beats stage, and
// checks that both are described in the same terms. Each test opens a stage, places one performer
// by a tap and compares the result with the stage's own manager. It then calls the result's leave
// action, runs the engine briefly and expects the lookup to come back empty.
class OpenMusicStage : public stage_testing::StageFixture {};

TEST_F(OpenMusicStage, ShowsTheLevelItsPerformersAndLeavesForTheMenu) {
    LevelAsset* park = MakeLevel("park", 8);
    Open(*park);
    Tap(Icon(2));
    Run(0.3);
    std::optional<OpenStage> open = FindOpenStage(engine);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->kind, StageKind::Music);
    EXPECT_EQ(open->level, "park");
    EXPECT_EQ(open->reset, manager->resetButton.Get());
    ASSERT_EQ(open->slots.size(), manager->Slots().size());
    EXPECT_EQ(open->slots[0].performer, Performer(0));
    EXPECT_TRUE(open->slots[0].configured);
    EXPECT_EQ(open->slots[0].configId, Performer(0)->Config()->id);
    // Slots without a performer are listed too, with a null performer and configured false, so the
    // index stays the slot number.
    EXPECT_EQ(open->slots[1].performer, nullptr);
    EXPECT_FALSE(open->slots[1].configured);
    ASSERT_TRUE(open->leave);
    open->leave();
    Run(0.3);
    EXPECT_FALSE(stage->gameObject().activeSelf());
    EXPECT_FALSE(FindOpenStage(engine)) << "no stage once it is left";
}

class OpenBeatsStage : public beats_testing::MixBeatsFixture {};

TEST_F(OpenBeatsStage, ShowsItsMonstersAndLeavesForTheMenu) {
    Save(3, "B");
    Save(7, "C");
    Open();
    Tap(Icon(1));
    Run(0.3);
    std::optional<OpenStage> open = FindOpenStage(engine);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->kind, StageKind::Beats);
    EXPECT_EQ(open->level, mix_code::kBeatsLevel);
    EXPECT_EQ(open->reset, manager->resetButton.Get());
    ASSERT_EQ(open->slots.size(), manager->Slots().size());
    EXPECT_EQ(open->slots[0].performer, Performer(0));
    // Icon 1, counted from 0, stands for the second save, 7 with "C", and the save's number
    // becomes a text id.
    EXPECT_EQ(open->slots[0].configId, "7");
    EXPECT_EQ(open->slots[0].beat, "C");
    EXPECT_EQ(open->slots[0].name, "C monster");
    ASSERT_TRUE(open->leave);
    open->leave();
    Run(0.5);
    EXPECT_FALSE(mode->isOpen());
    EXPECT_FALSE(FindOpenStage(engine)) << "no stage once it is left";
}

}  // namespace

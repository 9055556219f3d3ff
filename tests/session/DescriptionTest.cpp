// The stage in words: every performer by slot with its muted and solo state, the free slots
// counted (one, several, none), an empty stage said as such.
#include <gtest/gtest.h>

#include "game/session/StageDescription.h"

namespace {

// One stage and the sentence expected for it. The stage holds its name, its number of slots and
// its performers, each with slot number, name, muted flag and solo flag.
struct WordsCase {
    const char* what;
    StageWords stage;
    const char* text;
};

class StageText : public ::testing::TestWithParam<WordsCase> {};

TEST_P(StageText, SaysWhatIsOnTheStage) {
    // The label is printed on a failure, since the generated test names do not tell the cases
    // apart.
    EXPECT_EQ(DescribeStage(GetParam().stage), GetParam().text) << GetParam().what;
}

// Slot numbers start at 1, and free slots are the total less the performers: 7 slots with
// performers in 1, 4 and 7 leave 4. The count is worded apart for one slot and for none.
INSTANTIATE_TEST_SUITE_P(
    Stages, StageText,
    ::testing::Values(
        WordsCase{"empty", {"Sunny Park", 6, {}}, "Sunny Park stage, empty: 6 free slots."},
        WordsCase{"one performer, plain",
                  {"Sunny Park", 6, {{1, "Boomo", false, false}}},
                  "Sunny Park stage: slot 1 Boomo. 5 free slots."},
        WordsCase{"muted and solo, in slot order, gaps kept",
                  {"Moon Lofi", 7, {{1, "Boomo", true, false}, {4, "Snappy", false, true}, {7, "Hum", true, true}}},
                  "Moon Lofi stage: slot 1 Boomo, muted; slot 4 Snappy, solo; slot 7 Hum, muted, solo. 4 free slots."},
        WordsCase{"one free slot",
                  {"Mix Beats", 4, {{1, "A", false, false}, {2, "B", false, false}, {3, "C", false, false}}},
                  "Mix Beats stage: slot 1 A; slot 2 B; slot 3 C. 1 free slot."},
        WordsCase{"full",
                  {"Mix Beats", 2, {{1, "BoomBap monster", false, false}, {2, "HumHum monster", true, false}}},
                  "Mix Beats stage: slot 1 BoomBap monster; slot 2 HumHum monster, muted. No free slots."}));

}  // namespace

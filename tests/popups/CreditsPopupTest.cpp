// The credits popup: reached from the settings, it shows the lines of the generated credits
// file; a file that is missing or not a list of texts shows a plain note and logs the cause.
#include <gtest/gtest.h>

#include "engine/assets/AssetCatalogue.h"
#include "game/menus/CreditsPopup.h"
#include "game/menus/SettingPopup.h"
#include "tests/popups/PopupFixture.h"

namespace {

using namespace grooble;

struct CreditsCase {
    const char* json;
    const char* text;   // shown; null: refused
    const char* error;  // with this cause
};
class CreditsFile : public ::testing::TestWithParam<CreditsCase> {};

// Calls CreditsText directly, with no engine or popup open. The case's text pointer picks the
// branch, so an empty string still means success; only null means the JSON must be refused, and
// then the cause has to match word for word.
TEST_P(CreditsFile, ReadsALineAParagraphOrNamesWhatIsWrong) {
    const CreditsCase c = GetParam();
    std::string error;
    const std::optional<std::string> text = CreditsPopup::CreditsText(c.json, error);
    if (c.text) {
        // This stops the test on a refusal, since reading an empty optional below would be
        // undefined behaviour.
        ASSERT_TRUE(text) << error;
        EXPECT_EQ(*text, c.text);
    } else {
        EXPECT_FALSE(text);
        EXPECT_EQ(error, c.error);
    }
}
// Two texts are joined with a blank line between them, and an empty list is valid and gives an
// empty text. One wrong entry refuses the whole list and is named by its index from 0, so the 7
// after "Drums" is credits[1].
INSTANTIATE_TEST_SUITE_P(
    Table, CreditsFile,
    ::testing::Values(CreditsCase{R"({"credits": ["Drums, CC-BY-SA-3.0", "Keys, CC-BY-4.0"]})",
                                  "Drums, CC-BY-SA-3.0\n\nKeys, CC-BY-4.0", ""},
                      CreditsCase{R"({"credits": []})", "", ""}, CreditsCase{"[1, 2", nullptr, "not a JSON object"},
                      CreditsCase{R"(["Drums"])", nullptr, "not a JSON object"},
                      CreditsCase{R"({"credit": ["Drums"]})", nullptr, "credits: expected a list of texts"},
                      CreditsCase{R"({"credits": ["Drums", 7]})", nullptr, "credits[1]: expected a text"}));

class Credits : public PopupFixture {
protected:
    // The first half second lets the settings popup finish opening before the press, and the
    // second lets the credits replace it. Set up the catalogue before calling this, and check the
    // result for null.
    CreditsPopup* OpenFromSettings() {
        auto* settings = popups->ShowPopup<SettingPopup>();
        engine.Advance(0.5);
        PressAndWait(settings->btnCredits);
        engine.Advance(0.5);
        return engine.FindObjectOfType<CreditsPopup>();
    }
};

TEST_F(Credits, SettingsOpenTheGeneratedLines) {
    const std::string json = R"({"credits": ["AVL Drumkits, Glen MacArthur, CC-BY-SA-3.0"]})";
    AssetCatalogue::Of(engine).AddFile(CreditsPopup::kCreditsPath, {json.begin(), json.end()});
    CreditsPopup* credits = OpenFromSettings();
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(credits->gameObject().activeInHierarchy());
    EXPECT_EQ(credits->txtCredits->text, "AVL Drumkits, Glen MacArthur, CC-BY-SA-3.0");
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(Credits, AMissingFileShowsANoteAndLogsIt) {
    AssetCatalogue::Of(engine).SetRoot("/nonexistent/grooble-credits");
    CreditsPopup* credits = OpenFromSettings();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->txtCredits->text, CreditsPopup::kUnavailable);
    EXPECT_TRUE(log.Contains("credits.json")) << "the log names the file";
}

}  // namespace

// Every JSON reader of the product against a text nested 200,000 levels deep: each refuses it
// with its usual error (naming the nesting), instead of overflowing the stack later when the
// value is copied, printed, walked or destroyed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "apps/headless/ScriptRunner.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/services/Settings.h"
#include "engine/skeleton/SkeletonLoader.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/JsonRecord.h"
#include "game/monsters/DataMix.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage_core/StageContent.h"
#include "tools/contentgen/Sources.h"

namespace {

using namespace grooble;
namespace fs = std::filesystem;

// At this depth Nested gives a text of only 400,004 bytes: 199,999 brackets each way, plus 6
// characters for the object around them. The object counts as the first level.
constexpr size_t kHostileDepth = 200000;

// {"a": [[[ ... ]]]} with `depth` levels in all.
std::string Nested(size_t depth) { return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}"; }

// The error (or log line) a reader gives for `text`; empty when it took the text.
using Reader = std::function<std::string(const std::string& text)>;

// Picks the newest error, and returns an empty string when there is none, since back() must not be
// called on an empty list.
std::string LastError(const LogCapture& log) { return log.Errors().empty() ? std::string() : log.Errors().back(); }

struct ReaderCase {
    const char* name;
    Reader read;
    // Lets GoogleTest print the case by its name where it would otherwise dump the bytes of the
    // struct.
    friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }
};

// The readers fail in different ways: an error field, a log line, an output parameter, an
// exception or an exit code. Each entry turns its reader's way into the one rule of Reader, text
// when refused and empty when taken, so a single test body serves them all.
const ReaderCase kReaders[] = {
    {"Core", [](const std::string& t) { return ParseJsonText(t).error; }},
    {"Preferences",
     [](const std::string& t) {
         // The file is kept aside and the store starts empty, as for any text that does not parse.
         const fs::path dir = fs::temp_directory_path() / ("grooble-deep-prefs-" + std::to_string(::getpid()));
         // The process id keeps runs side by side out of each other's folder, and a leftover from
         // an earlier run with the same id is removed first.
         fs::remove_all(dir);
         fs::create_directories(dir);
         // The temporary stream is closed at the end of this statement, so the whole text is on
         // disk before the store opens it.
         std::ofstream(dir / "prefs.json") << t;
         LogCapture log;
         PlayerPrefs prefs(std::make_unique<FilePrefsBackend>((dir / "prefs.json").string()));
         // If the file is still in place or any entry was loaded, the result is empty and the test
         // counts that as the text being taken. It is worked out before the folder is removed,
         // because afterwards the file would be missing in any case.
         std::string outcome = fs::exists(dir / "prefs.json") || !prefs.entries().empty() ? "" : LastError(log);
         fs::remove_all(dir);
         return outcome;
     }},
    {"Settings",
     [](const std::string& t) {
         LogCapture log;
         Settings s;
         return s.LoadText(t, "deep.json") ? std::string() : LastError(log);
     }},
    {"Atlas",
     [](const std::string& t) {
         std::string error;
         // The call in the condition is finished before either branch is evaluated, so error is
         // already filled in when it is returned.
         return AtlasImagePath(t, "atlases/deep.json", &error).empty() ? error : std::string();
     }},
    {"Skeleton",
     [](const std::string& t) {
         LogCapture log;
         return SkeletonLoader::Parse(t, "deep.json").error;
     }},
    {"Catalogue",
     [](const std::string& t) {
         StandardEngine engine;
         StageContent::Register(engine);
         AssetCatalogue::Of(engine).AddFile("levels/deep.json", std::vector<uint8_t>(t.begin(), t.end()));
         std::string error;
         return AssetCatalogue::Of(engine).TryLoad<LevelAsset>("levels/deep.json", error) ? std::string() : error;
     }},
    {"Record",
     [](const std::string& t) {
         DataMix mix;
         try {
             json_record::FromJson(t, mix);
             return std::string();
         } catch (const json_record::RecordError& e) {
             return std::string(e.what());
         }
     }},
    {"HeadlessScript",
     [](const std::string& t) {
         RunnerOptions o;
         o.scriptPath = "deep.json";
         o.outDir = (fs::temp_directory_path() / ("grooble-deep-run-" + std::to_string(::getpid()))).string();
         ScriptRunner runner(o);
         // Only exit code 2 counts as a refusal of the script. A run that ends with another code
         // gives an empty string and fails the test.
         return runner.RunText(t) == 2 ? runner.error() : std::string();
     }},
    {"ContentSource",
     [](const std::string& t) {
         try {
             contentgen::ParseSources({{"stage.json", t}});
             return std::string();
         } catch (const contentgen::ContentError& e) {
             return std::string(e.what());
         }
     }},
};

class DeepNesting : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(DeepNesting, IsRefusedWithAClearError) {
    const std::string error = GetParam().read(Nested(kHostileDepth));
    ASSERT_FALSE(error.empty()) << "the reader took the text";
    if (std::string(GetParam().name) == "Preferences") {
        EXPECT_NE(error.find("kept it as"), std::string::npos) << error;  // the store's own message
    } else {
        // The limit is written out as text here, while the test below uses kMaxJsonDepth, so a
        // change of the limit or the wording has to be made here too.
        EXPECT_NE(error.find("nested deeper than 128 levels"), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, DeepNesting, ::testing::ValuesIn(kReaders),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit sits between our deepest format and anything hostile: exactly at it still reads.
TEST(JsonDepth, LimitIsInclusiveAndErrorsKeepTheirPosition) {
    EXPECT_TRUE(ParseJsonText(Nested(kMaxJsonDepth)));
    EXPECT_FALSE(ParseJsonText(Nested(kMaxJsonDepth + 1)));
    const JsonText bad = ParseJsonText("{\n \"a\": tru }");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.value.is_discarded());
    EXPECT_EQ(bad.error.find("[json.exception"), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("line 2"), std::string::npos) << bad.error;
    // Valid JSON by its grammar, but 1e400 is beyond the largest double, about 1.8e308. It must be
    // refused and not read as infinity.
    const JsonText huge = ParseJsonText("[1e400]");
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error.find("number overflow"), std::string::npos) << huge.error;
    EXPECT_THROW(ParseJsonOrThrow("[1,"), JsonReadError);
}

}  // namespace

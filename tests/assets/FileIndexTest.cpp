// The file index of the content catalogue: a file that differs from what the build made, or
// that the build did not make, never reaches a decoder and is refused with its name; files the
// program adds itself and assets without an index stay unchecked; the generated assets match
// their index exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/assets/AssetCatalogue.h"
#include "engine/assets/ContentHash.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace grooble;
namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
// Hashes the raw bytes of the text; the result is the hex string that the index stores for a file.
std::string Hash(const std::string& s) { return ContentHash(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// Gives each test its own asset folder and a catalogue rooted there. Tests write files and an
// index with Write and WriteIndex, then look at the outcome through Read, which turns a refusal
// into text.
class FileIndex : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("grooble-index-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, which would
        // otherwise look like extra files.
        fs::remove_all(dir);
        fs::create_directories(dir / "levels");
        // There is no catalogue.json yet at this point. Tests may write one before their first
        // read; those that change it on disk after a read call SetRoot again.
        catalogue.SetRoot(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next read. The folder must exist already: only "levels" is made in SetUp.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel, std::ios::binary) << text; }
    // `files` is pasted in as JSON text, so a test can pass "{}" or a whole object; nothing is
    // escaped.
    void WriteIndex(const std::string& files) { Write("catalogue.json", "{\"levels\": [], \"files\": " + files + "}"); }
    // The file's text, or "refused: <why>".
    std::string Read(const std::string& rel) {
        // Folding the reason into the result lets a plain comparison with the expected text print
        // why a file was refused.
        std::string why;
        auto text = catalogue.ReadText(rel, &why);
        return text ? *text : "refused: " + why;
    }
    fs::path dir;
    AssetCatalogue catalogue;
};

// Pins the hash to fixed values. The other tests compute their index with the same function and
// would not notice a changed algorithm. Empty input gives the FNV offset basis itself.
TEST(ContentHash, IsFnv1a64) {
    EXPECT_EQ(Hash(""), "cbf29ce484222325");
    EXPECT_EQ(Hash("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(Hash("foobar"), "85944171f73967e8");
}

TEST_F(FileIndex, ListedFilesReadOnlyWithTheirOwnBytes) {
    Write("levels/a.json", "{\"a\": 1}");
    Write("levels/b.json", "{\"b\": 2}");
    // The entry for b.json holds the hash of other text, with 1 in place of 2. Both texts have the
    // same length, so a check of sizes alone would not catch it.
    WriteIndex("{\"levels/a.json\": \"" + Hash("{\"a\": 1}") + "\", \"levels/b.json\": \"" + Hash("{\"b\": 1}") +
               "\"}");
    Write("levels/extra.json", "{}");
    // Must be in place before the first refusal, as the errors are counted below.
    LogCapture log;
    EXPECT_EQ(Read("levels/a.json"), "{\"a\": 1}");
    const std::string damaged = Read("levels/b.json");
    EXPECT_NE(damaged.find("refused: " + (dir / "levels/b.json").string() + ": damaged or altered"), std::string::npos)
        << damaged;
    const std::string unknown = Read("levels/extra.json");
    EXPECT_NE(unknown.find("levels/extra.json: not in the content catalogue's file index"), std::string::npos)
        << unknown;
    Read("levels/b.json");  // logged once a file, not at every read
    // Three refused reads but two errors: b.json once, extra.json once. They come in the order of
    // the reads, so the first names b.json.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("levels/b.json"), std::string::npos);
    EXPECT_EQ(Read("catalogue.json").rfind("{\"levels\"", 0), 0u);  // the index itself is not listed
}

// Goes through three states of the same folder: no catalogue, a catalogue without "files", and one
// with an empty index.
TEST_F(FileIndex, AssetsWithoutAnIndexAndTheProgramsOwnFilesAreNotChecked) {
    Write("levels/a.json", "{}");
    EXPECT_EQ(Read("levels/a.json"), "{}");  // no catalogue at all
    Write("catalogue.json", "{\"levels\": [\"levels/a.json\"]}");
    // Makes the catalogue look at the folder again after the read above, which found no
    // catalogue.json.
    catalogue.SetRoot(dir.string());
    EXPECT_EQ(Read("levels/a.json"), "{}");  // a catalogue made by hand, without "files"
    // An empty index is still an index: it lists nothing, so a.json, readable a moment ago, is
    // refused.
    WriteIndex("{}");
    catalogue.SetRoot(dir.string());
    // AddFile marks the bytes as the program's own, so they pass without an entry; AddContentFile
    // in the next test gets no such pass.
    catalogue.AddFile("levels/made.json", Bytes("[1]"));
    EXPECT_EQ(Read("levels/made.json"), "[1]");
    EXPECT_NE(Read("levels/a.json").find("not in the content catalogue's file index"), std::string::npos);
}

TEST_F(FileIndex, ContentHandedOverInMemoryIsCheckedLikeFilesOnDisk) {
    // The web build: the catalogue and the files arrive in packs.
    catalogue.SetRoot("/nonexistent-grooble-assets");
    // The root does not exist, so the index and the files can come only from what is handed over
    // here.
    catalogue.AddContentFile("catalogue.json", Bytes("{\"files\": {\"levels/a.json\": \"" + Hash("good") + "\"}}"));
    catalogue.AddContentFile("levels/a.json", Bytes("good"));
    EXPECT_EQ(Read("levels/a.json"), "good");
    // Replaces the earlier bytes under the same path while the index still holds the hash of
    // "good".
    catalogue.AddContentFile("levels/a.json", Bytes("evil"));
    EXPECT_NE(Read("levels/a.json").find("/nonexistent-grooble-assets/levels/a.json: damaged or altered"),
              std::string::npos);
    // A new catalogue replaces the index at once.
    catalogue.AddContentFile("catalogue.json", Bytes("{\"files\": {\"levels/a.json\": \"" + Hash("evil") + "\"}}"));
    // The same bytes now pass without another SetRoot or a second hand-over of the file.
    EXPECT_EQ(Read("levels/a.json"), "evil");
}

// A damaged catalogue must not be taken for a missing one, which would leave the files unchecked.
// The cases are broken JSON, "files" as a list, and a hash given as a number; the last counts as
// if the file were not listed.
TEST_F(FileIndex, AnUnreadableCatalogueRefusesEveryCheckedFile) {
    struct Case {
        const char* catalogue;
        const char* cause;
    };
    for (const Case& c :
         {Case{"{\"files\": {", "cannot be read"}, Case{"{\"files\": [\"levels/a.json\"]}", "not an object"},
          Case{"{\"files\": {\"levels/a.json\": 12}}", "not in the content catalogue's file index"}}) {
        SCOPED_TRACE(c.catalogue);
        Write("levels/a.json", "{}");
        Write("catalogue.json", c.catalogue);
        // Drops the catalogue of the round before, so each round reads its own.
        catalogue.SetRoot(dir.string());
        LogCapture log;
        const std::string got = Read("levels/a.json");
        EXPECT_NE(got.find(c.cause), std::string::npos) << got;
        EXPECT_NE(got.find("levels/a.json"), std::string::npos) << got;
    }
}

TEST_F(FileIndex, AnAlteredClipIsRefusedBeforeDecodingNamingTheFile) {
    fs::create_directories(dir / "Sounds");
    // 4800 frames at 48000 a second: a tenth of a second of mono tone.
    const auto ogg = audio::testing::MakeOgg(audio::testing::Sine(440, 48000, 1, 4800), 48000, 1);
    auto altered = ogg;
    altered[altered.size() / 2] ^= 0x20;  // inside an audio page, past the header checks
    audio::testing::WriteFile((dir / "Sounds/good.ogg").string(), ogg);
    audio::testing::WriteFile((dir / "Sounds/bad.ogg").string(), altered);
    // Both files are listed with the hash of the good bytes, so the bad one is known to the index
    // and fails on its content alone.
    const std::string h = ContentHash(ogg.data(), ogg.size());
    WriteIndex("{\"Sounds/good.ogg\": \"" + h + "\", \"Sounds/bad.ogg\": \"" + h + "\"}");
    AudioEngine::RegisterClipLoader(catalogue);
    LogCapture log;
    std::string error;
    // Clips are asked for without their extension; the loader finds the .ogg, and the refusal
    // below names the full file.
    EXPECT_NE(catalogue.TryLoad<audio::AudioClip>("Sounds/good", error), nullptr) << error;
    EXPECT_EQ(catalogue.TryLoad<audio::AudioClip>("Sounds/bad", error), nullptr);
    // The reason is the hash mismatch and not a decoder's message, which shows that the check came
    // first.
    EXPECT_NE(error.find((dir / "Sounds/bad.ogg").string() + ": damaged or altered"), std::string::npos) << error;
}

// Every file the generator wrote is in the index with its hash, and the index lists no other.
TEST(GeneratedAssets, MatchTheirFileIndexExactly) {
    const char* env = std::getenv("GROOBLE_ASSETS_DIR");
    // An empty variable counts as unset and falls back to the folder set at build time.
    const fs::path root = env && *env ? env : GROOBLE_ASSETS_DIR;
    // A checkout where the assets were not generated skips the test instead of failing it.
    if (!fs::exists(root / "catalogue.json")) GTEST_SKIP() << "no generated assets";
    std::ifstream in(root / "catalogue.json");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    JsonText j = ParseJsonText(text);
    ASSERT_TRUE(j) << j.error;
    ASSERT_TRUE(j.value.contains("files") && j.value["files"].is_object());
    const auto& files = j.value["files"];
    size_t onDisk = 0;
    AssetCatalogue catalogue;
    catalogue.SetRoot(root.string());
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        // Index keys are relative paths with forward slashes, so the path is brought to that form
        // on any platform.
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (rel == "catalogue.json") continue;
        ++onDisk;
        EXPECT_TRUE(files.contains(rel)) << rel;
        std::string why;
        // Reads through the catalogue, so the hash is compared as well as the name.
        EXPECT_TRUE(catalogue.ReadBytes(rel, &why)) << why;
    }
    // Every file on disk was looked up above, so equal counts mean the index has no further names:
    // 10 files against 11 entries would fail here.
    EXPECT_EQ(files.size(), onDisk);
}

}  // namespace

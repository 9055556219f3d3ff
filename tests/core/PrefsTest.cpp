/*
 * Exercises the preference store over a memory backend, whose failures can be switched on by a
 * test, and over real files in temporary folders. Loading happens while a PlayerPrefs is
 * constructed, so each test prepares the stored text first and then reads status, entries and
 * captured log errors. Saving is checked for what it leaves on disk, what it reports and when it
 * raises a notice for the player. Two tests fork a child that saves in a loop and kill it, to show
 * that a reader finds a whole file whatever the moment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <limits>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

using namespace grooble;
namespace fs = std::filesystem;

namespace {
// A folder of its own for one test, removed with all its contents on destruction. The process id
// and the clock ticks keep test processes running side by side apart. Forked children must not run
// this destructor, or they would delete the folder the parent is still using; they end by _exit or
// SIGKILL, which skip it.
struct TempDir {
    fs::path path;
    TempDir() {
        path =
            fs::temp_directory_path() / ("grooble-prefs-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};
// Reads the text unchanged, whitespace included. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(PlayerPrefs, TypedValuesDefaultsAndKeys) {
    PlayerPrefs prefs(std::make_unique<MemoryPrefsBackend>());
    EXPECT_EQ(prefs.GetInt("IsOnMusic", 1), 1);
    EXPECT_FALSE(prefs.HasKey("IsOnMusic"));
    prefs.SetInt("IsOnMusic", 0);
    prefs.SetFloat("Volume", 0.25f);
    prefs.SetString("TimeToOpenRating", "1");
    EXPECT_EQ(prefs.GetInt("IsOnMusic", 1), 0);
    EXPECT_FLOAT_EQ(prefs.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(prefs.GetString("TimeToOpenRating"), "1");
    EXPECT_EQ(prefs.GetInt("TimeToOpenRating", 7), 7);  // wrong type reads the default
    prefs.DeleteKey("Volume");
    EXPECT_FALSE(prefs.HasKey("Volume"));
}

TEST(PlayerPrefs, FileStoreRoundTripsAcrossRuns) {
    TempDir dir;
    std::string file = (dir.path / "prefs.json").string();
    {
        // The inner scope destroys the first store before the second one is built, so the values
        // can only come from the file.
        PlayerPrefs prefs(std::make_unique<FilePrefsBackend>(file));
        prefs.SetInt("hero_01", 1);
        // The value is itself JSON text, so its quotes have to be escaped on saving and restored
        // on loading.
        prefs.SetString("DataMixMonsters", "{\"listCharacterMix\":[]}");
        prefs.SetFloat("f", 1.5f);
        ASSERT_TRUE(prefs.Save());
    }
    PlayerPrefs again(std::make_unique<FilePrefsBackend>(file));
    EXPECT_EQ(again.GetInt("hero_01"), 1);
    EXPECT_EQ(again.GetString("DataMixMonsters"), "{\"listCharacterMix\":[]}");
    EXPECT_FLOAT_EQ(again.GetFloat("f"), 1.5f);
    for (auto& e : fs::directory_iterator(dir.path)) EXPECT_EQ(e.path().filename(), "prefs.json");  // no temp left
}

TEST(PlayerPrefs, CorruptFileIsMovedAsideNotOverwritten) {
    TempDir dir;
    fs::path file = dir.path / "prefs.json";
    // The temporary stream closes at the end of this statement, which puts the text on disk before
    // the store reads it.
    std::ofstream(file) << "{\"IsOnMusic\": 0, broken";
    // Has to exist before the store, because the error is logged during construction.
    LogCapture capture;
    PlayerPrefs prefs(std::make_unique<FilePrefsBackend>(file.string()));
    EXPECT_FALSE(prefs.HasKey("IsOnMusic"));
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("prefs.json"), std::string::npos);
    bool found = false;
    for (auto& e : fs::directory_iterator(dir.path)) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
            found = true;
            EXPECT_EQ(ReadAll(e.path()), "{\"IsOnMusic\": 0, broken");
        }
    }
    EXPECT_TRUE(found);
    // Once the broken text is kept under another name, the store is writable again and may create
    // a new file at the old path.
    prefs.SetInt("IsOnMusic", 1);
    EXPECT_TRUE(prefs.Save());
}

TEST(PlayerPrefs, UnwritableFolderReportsFailure) {
    LogCapture capture;
    PlayerPrefs prefs(std::make_unique<FilePrefsBackend>("/nonexistent-dir/prefs.json"));
    prefs.SetInt("a", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(capture.Contains("Preferences not saved"));
}

// A process killed in the middle of saving leaves the old or the new file, whole.
TEST(PlayerPrefs, KilledMidSaveLeavesOldOrNewFileWhole) {
    TempDir dir;
    std::string file = (dir.path / "prefs.json").string();
    auto record = [](char fill) {
        nlohmann::json j;
        // A large record makes each write take longer, so that a kill is more likely to land
        // inside one.
        j["DataMixMonsters"] = std::string(300 * 1024, fill);
        return j.dump();
    };
    const std::string initial = record('a');
    ASSERT_TRUE(WriteFileAtomically(file, initial));
    // The three records have the same length and differ only in their fill letter, so a file
    // mixing two of them equals none. They are built before the fork, leaving the child only
    // writes to do.
    const std::string b = record('b'), c = record('c');
    for (int round = 0; round < 12; ++round) {
        // Each round starts from 'a' again. The child's first write replaces it, so finding 'a'
        // after the kill would mean that a completed write was lost.
        ASSERT_TRUE(WriteFileAtomically(file, initial));
        int saving[2];
        ASSERT_EQ(::pipe(saving), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block: it loops until killed, or quits with _exit, so it
        // cannot go on to run the parent's tests.
        if (child == 0) {
            // Tells the parent once the first write is whole: from then on the child does
            // nothing but write, so every later moment is inside (or between) writes.
            WriteFileAtomically(file, c);
            const char go = 1;
            if (::write(saving[1], &go, 1) != 1) ::_exit(1);
            // Odd passes write b and even ones c. As c was written before the loop, each write
            // replaces different content.
            for (int i = 1;; ++i) WriteFileAtomically(file, i % 2 ? b : c);
        }
        ::close(saving[1]);
        char go = 0;
        // The read returns 0 instead of blocking if the child dies before signalling, but only
        // because the parent has closed its own copy of the write end.
        const bool writing = ::read(saving[0], &go, 1) == 1;
        ::close(saving[0]);
        // The delay grows by 700 microseconds a round, from 0 in the first to 7700 in the last, to
        // move the kill across the write cycle.
        if (writing) std::this_thread::sleep_for(std::chrono::microseconds(round * 700));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked only after the kill and the wait, so a failed round does not leave a child
        // writing for ever.
        ASSERT_TRUE(writing) << "round " << round << ": the child never wrote";
        std::string now = ReadAll(file);
        // Comparing inside EXPECT_TRUE keeps 300 KB records out of the failure message; the size
        // is enough to spot a truncated file.
        EXPECT_TRUE(now == b || now == c) << "round " << round << " size " << now.size();
        // With exceptions turned off, the parser returns a discarded value for malformed text.
        EXPECT_FALSE(nlohmann::json::parse(now, nullptr, false).is_discarded());
    }
}

// ---- a store that exists but cannot be read is never replaced

namespace {
// How a test makes the stored file unreadable. Permission bits do not stop root, so the
// always-on cases put a folder where the file should be or inject the failure in the backend.
enum class Unreadable { FolderAtPath, NoReadPermission, InjectedFailure };
struct UnreadableCase {
    const char* name;
    Unreadable how;
};
class UnreadableStore : public ::testing::TestWithParam<UnreadableCase> {};
}  // namespace

// The first switch builds a store that has something at its path but fails to load. The middle
// part expects the same behaviour of all kinds, and the last switch looks at the storage itself to
// see that nothing was changed.
TEST_P(UnreadableStore, StaysUntouchedReadOnlyAndTellsThePlayerOnce) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    const std::string saved = R"({"DataMixMonsters":"{\"listCharacterMix\":[{\"id\":3}]}","hero_01":1})";
    std::unique_ptr<IPrefsBackend> backend;
    // Borrowed from the backend that prefs will own, so it is valid only while prefs lives. It
    // stays null for the two file kinds.
    MemoryPrefsBackend* memory = nullptr;
    switch (GetParam().how) {
        case Unreadable::FolderAtPath:
            // A folder at the file's path exists but cannot be read as a file, and that holds for
            // root as well.
            fs::create_directories(file);
            backend = std::make_unique<FilePrefsBackend>(file.string());
            break;
        case Unreadable::NoReadPermission:
            if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
            std::ofstream(file) << saved;
            fs::permissions(file, fs::perms::none);
            backend = std::make_unique<FilePrefsBackend>(file.string());
            break;
        case Unreadable::InjectedFailure: {
            auto m = std::make_unique<MemoryPrefsBackend>();
            m->stored = saved;
            // The text is present and the load still fails, which is what separates this case from
            // a store that was never written.
            m->loadError = "Input/output error";
            memory = m.get();
            backend = std::move(m);
            break;
        }
    }
    LogCapture capture;
    PlayerPrefs prefs(std::move(backend));
    EXPECT_EQ(prefs.status(), PlayerPrefs::Status::ReadOnly);
    EXPECT_FALSE(prefs.statusReason().empty());
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("cannot be read"), std::string::npos) << capture.Errors()[0];
    EXPECT_TRUE(prefs.entries().empty());  // defaults for the run

    prefs.SetInt("hero_02", 1);
    // A read-only store refuses the save without logging again: the error count below is still the
    // one from loading.
    EXPECT_FALSE(prefs.Save());
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(prefs.TakeNotice());
    EXPECT_FALSE(prefs.TakeNotice());  // once, however often the game saves
    EXPECT_EQ(capture.Errors().size(), 1u);

    switch (GetParam().how) {
        case Unreadable::FolderAtPath: EXPECT_TRUE(fs::is_directory(file)); break;
        case Unreadable::NoReadPermission:
            // The test took its own read permission away, so it must restore it before comparing
            // the content.
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(ReadAll(file), saved);
            break;
        case Unreadable::InjectedFailure:
            // No save reached the backend, which is stricter than finding the old text still
            // there.
            EXPECT_EQ(memory->saves, 0);
            EXPECT_EQ(*memory->stored, saved);
            break;
    }
    for (auto& e : fs::directory_iterator(dir.path)) EXPECT_EQ(e.path().filename(), "prefs.json");  // nothing beside it
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableStore,
                         ::testing::Values(UnreadableCase{"FolderAtPath", Unreadable::FolderAtPath},
                                           UnreadableCase{"NoReadPermission", Unreadable::NoReadPermission},
                                           UnreadableCase{"InjectedFailure", Unreadable::InjectedFailure}),
                         [](const auto& info) { return std::string(info.param.name); });

// No file at all is the normal first run, unlike one that exists and fails to load: the status is
// Ok and saving is allowed.
TEST(PlayerPrefs, MissingFileStartsFreshWithoutANotice) {
    TempDir dir;
    LogCapture capture;
    PlayerPrefs prefs(std::make_unique<FilePrefsBackend>((dir.path / "prefs.json").string()));
    EXPECT_EQ(prefs.status(), PlayerPrefs::Status::Ok);
    EXPECT_TRUE(capture.Errors().empty());
    EXPECT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.TakeNotice());
}

TEST(PlayerPrefs, CorruptTextThatCannotBeKeptAsideIsNotOverwritten) {
    auto backend = std::make_unique<MemoryPrefsBackend>();
    backend->stored = "{broken";
    // Broken text is normally moved aside before the store becomes writable. When that move fails,
    // the stored text is the only copy, so the store turns read-only instead.
    backend->quarantineFails = true;
    MemoryPrefsBackend* memory = backend.get();
    PlayerPrefs prefs(std::move(backend));
    EXPECT_EQ(prefs.status(), PlayerPrefs::Status::ReadOnly);
    prefs.SetInt("a", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(*memory->stored, "{broken");
    EXPECT_TRUE(prefs.TakeNotice());
}

// A full disk or a read-only folder: each failing streak tells the player once, and every save
// still tries again, so the store recovers by itself.
TEST(PlayerPrefs, FailingSavesTellOncePerStreakAndRetry) {
    auto backend = std::make_unique<MemoryPrefsBackend>();
    MemoryPrefsBackend* memory = backend.get();
    PlayerPrefs prefs(std::move(backend));
    LogCapture capture;
    memory->saveError = "No space left on device";
    prefs.SetInt("a", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(prefs.status(), PlayerPrefs::Status::SaveFailing);
    EXPECT_EQ(capture.Count("No space left on device"), 2u);  // each failure is logged
    // Two failed saves leave one notice, and taking it clears it.
    EXPECT_TRUE(prefs.TakeNotice());
    EXPECT_FALSE(prefs.TakeNotice());

    memory->saveError.reset();
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.status(), PlayerPrefs::Status::Ok);
    // The retry wrote the current entries, so the value set while saving failed is not lost.
    EXPECT_EQ(memory->stored, prefs.ToJson());
    EXPECT_FALSE(prefs.TakeNotice());

    memory->saveError = "Read-only file system";
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(prefs.TakeNotice());  // a new streak is news again
    memory->saveError.reset();
    EXPECT_FALSE(prefs.Save() && prefs.TakeNotice());
}

// A notice is withdrawn if a save succeeds before the game has taken it, so the player is not told
// of a problem that is already over.
TEST(PlayerPrefs, RecoveredBeforeShownNeedsNoNotice) {
    auto backend = std::make_unique<MemoryPrefsBackend>();
    MemoryPrefsBackend* memory = backend.get();
    PlayerPrefs prefs(std::move(backend));
    memory->saveError = "No space left on device";
    // Nothing was set, yet the save still reaches the backend and fails.
    EXPECT_FALSE(prefs.Save());
    memory->saveError.reset();
    EXPECT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.TakeNotice());
}

TEST(PlayerPrefs, FileInAMissingFolderFailsToSaveWithANotice) {
    TempDir dir;
    LogCapture capture;
    // The folder "gone" is never created. Loading treats this like a missing file, and the trouble
    // appears only at the first save, which does not create the folder.
    PlayerPrefs prefs(std::make_unique<FilePrefsBackend>((dir.path / "gone" / "prefs.json").string()));
    EXPECT_EQ(prefs.status(), PlayerPrefs::Status::Ok);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(prefs.status(), PlayerPrefs::Status::SaveFailing);
    EXPECT_TRUE(prefs.TakeNotice());
    EXPECT_TRUE(capture.Contains("Preferences not saved"));
}

// ---- leftovers of earlier runs

TEST(PlayerPrefs, LoadRemovesDeadSaversTempFilesAndKeepsNewestCorruptCopies) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    std::ofstream(file) << R"({"a":1})";
    // A process that is gone: a child that has been reaped.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    // A temp file's name ends in the id of the process that was saving. The child has been waited
    // for, so its id no longer belongs to a running process and its file may be removed.
    const std::string deadTemp = "prefs.json.tmp-" + std::to_string(dead);
    const std::string liveTemp = "prefs.json.tmp-" + std::to_string(::getppid());  // a running process
    for (const std::string& name : {deadTemp, liveTemp}) std::ofstream(dir.path / name) << "{\"half";
    // Five copies, of which the three newest stay: 1700000500, its second copy with -2, and
    // 1700000100. They are created out of age order, so keeping the last three created would give
    // a different set.
    const char* corrupt[] = {"prefs.json.corrupt-1700000000", "prefs.json.corrupt-1700000500",
                             "prefs.json.corrupt-1700000500-2", "prefs.json.corrupt-1600000000",
                             "prefs.json.corrupt-1700000100"};
    for (const char* name : corrupt) std::ofstream(dir.path / name) << "x";
    // Neither name fits the store's patterns: "notes" is not a time, and the other file belongs to
    // a different store. Both must survive the clean-up.
    std::ofstream(dir.path / "prefs.json.corrupt-notes") << "not ours";
    std::ofstream(dir.path / "other.json.tmp-1") << "not ours";

    PlayerPrefs prefs(std::make_unique<FilePrefsBackend>(file.string()));
    EXPECT_EQ(prefs.GetInt("a"), 1);
    std::set<std::string> left;
    // Directory order is unspecified; a set makes the comparison independent of it.
    for (auto& e : fs::directory_iterator(dir.path)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"prefs.json", liveTemp, "prefs.json.corrupt-1700000500",
                                           "prefs.json.corrupt-1700000500-2", "prefs.json.corrupt-1700000100",
                                           "prefs.json.corrupt-notes", "other.json.tmp-1"}));
}

TEST(PlayerPrefs, TwoCorruptFilesInOneSecondAreBothKept) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    // Each pass writes a broken file and loads it, which moves it aside and frees the path for the
    // next. The passes are quick enough to get the same time in their names usually, and a clash
    // must not replace the first copy.
    for (const char* text : {"{first", "{second"}) {
        std::ofstream(file) << text;
        LogCapture capture;
        PlayerPrefs prefs(std::make_unique<FilePrefsBackend>(file.string()));
    }
    std::set<std::string> kept;
    // Compares contents, not names. The exact match also shows that loading left no further file
    // with other text.
    for (auto& e : fs::directory_iterator(dir.path)) kept.insert(ReadAll(e.path()));
    EXPECT_EQ(kept, (std::set<std::string>{"{first", "{second"}));
}

// The store saved in a loop by a child killed at random points: whatever the moment, the next
// run reads a whole store without an error and no temp file survives that start. The record
// is small so that most of each save is the write sequence itself (write, fsync, rename).
TEST(PlayerPrefs, KilledWhileSavingTheStoreAlwaysLoadsWhole) {
    TempDir dir;
    const std::string file = (dir.path / "prefs.json").string();
    constexpr size_t kRecord = 8 * 1024;
    // The text follows from the generation number, so the two entries can be checked as coming
    // from one save. Generation 0 gives 'm', 1 gives 'b' and 26 gives 'a'; from 1 on, neighbours
    // always differ.
    auto record = [](int generation) {
        return std::string(kRecord, generation == 0 ? 'm' : char('a' + generation % 26));
    };
    {
        PlayerPrefs first(std::make_unique<FilePrefsBackend>(file));
        first.SetInt("generation", 0);
        first.SetString("DataMixMonsters", record(0));
        ASSERT_TRUE(first.Save());
    }
    // The seed fixes the sequence of delays. Where each kill lands still depends on how the
    // processes are scheduled.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayMicros(0, 30000);
    int killedMidSave = 0;
    int generationBefore = 0;
    for (int round = 0; round < 36; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PlayerPrefs prefs(std::make_unique<FilePrefsBackend>(file));
            // Continues from what the last round left on disk, so the generation keeps rising over
            // all rounds.
            for (int g = prefs.GetInt("generation") + 1;; ++g) {
                prefs.SetInt("generation", g);
                prefs.SetString("DataMixMonsters", record(g));
                prefs.Save();
                // The descriptor doubles as a flag: it becomes -1 once the signal is sent, so the
                // parent is told once.
                if (ready[1] >= 0) {  // the first save is whole: from here on it only saves
                    const char go = 1;
                    if (::write(ready[1], &go, 1) != 1) ::_exit(1);
                    ::close(ready[1]);
                    ready[1] = -1;
                }
            }
        }
        ::close(ready[1]);
        char go = 0;
        const bool saving = ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);
        if (saving) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(saving) << "round " << round << ": the child never saved";
        // Adds one for each file besides the store, a temp file whose save was cut off before its
        // rename. This has to be counted before the next store is built, because loading removes
        // such files.
        for (auto& e : fs::directory_iterator(dir.path)) killedMidSave += e.path().filename() != "prefs.json";

        LogCapture capture;
        PlayerPrefs again(std::make_unique<FilePrefsBackend>(file));
        // The message part is evaluated only when the check fails, and then there is an error for
        // front() to return.
        EXPECT_TRUE(capture.Errors().empty()) << "round " << round << ": " << capture.Errors().front();
        EXPECT_EQ(again.status(), PlayerPrefs::Status::Ok);
        const int g = again.GetInt("generation", -1);
        // If the last round ended at 5, the child's first save is 6, and the pipe confirmed it
        // before the kill. Reading 5 again would mean a finished save was lost.
        EXPECT_GT(g, generationBefore) << "round " << round << ": the child's first save is on disk";
        generationBefore = g;
        EXPECT_EQ(again.GetString("DataMixMonsters"), record(g)) << "round " << round;
        for (auto& e : fs::directory_iterator(dir.path))
            EXPECT_EQ(e.path().filename(), "prefs.json") << "round " << round;
    }
    // Without a single interrupted save, the rounds above would pass and prove nothing about one.
    EXPECT_GT(killedMidSave, 0) << "no kill landed inside a save";
}

// A number the store's int or float cannot hold is skipped with an error, instead of loading
// wrapped or as infinity (which would save as null and be lost on the next run).
TEST(PlayerPrefs, NumbersOutOfRangeAreSkippedNotMangled) {
    auto backend = std::make_unique<MemoryPrefsBackend>();
    // 1e39 exceeds the largest float, 4294967296 is 2^32 and would wrap to 0, and -2147483649 is
    // one below the smallest int. The last two entries sit on the limits and must load:
    // 3.4028235e38 is slightly above the largest float as a double but rounds to it.
    backend->stored = R"({"big": 1e39, "wide": 4294967296, "low": -2147483649, "ok": -2147483648, "f": 3.4028235e38})";
    LogCapture capture;
    PlayerPrefs prefs(std::move(backend));
    EXPECT_EQ(capture.Errors().size(), 3u);
    EXPECT_FALSE(prefs.HasKey("big"));
    EXPECT_FALSE(prefs.HasKey("wide"));
    EXPECT_FALSE(prefs.HasKey("low"));
    EXPECT_EQ(prefs.GetInt("ok"), std::numeric_limits<int>::min());
    EXPECT_EQ(prefs.GetFloat("f"), std::numeric_limits<float>::max());
    EXPECT_EQ(prefs.ToJson().find("null"), std::string::npos);
}

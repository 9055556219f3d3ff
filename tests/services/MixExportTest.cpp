// Saving a take into a folder (the desktop's music folder, a headless run's folder) and
// finding the desktop's music folder the way `xdg-user-dir MUSIC` does.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/platform/sdl/DesktopMusicFolder.h"
#include "engine/services/MixExport.h"

namespace grooble {
namespace {

namespace fs = std::filesystem;

// Drives FolderMixExport and RemoveStaleParts on a throwaway folder, then UserMusicFolder on a
// throwaway home. The fixture gives each test an empty root and a short take; a test saves it and
// then checks both the returned MixSaveResult and the directory listing, where hidden partial
// files show up too. The partial-file tests fork real children, because the process id in a part's
// name helps decide whether it may be removed. The music folder cases hand the lookup a made-up
// environment through a callback, so the process's own environment plays no part.
class FolderSave : public ::testing::Test {
protected:
    // The process id and the test name in the path keep test processes running side by side out of
    // each other's folder. Removing the folder first clears what a crashed run with the same id
    // left, since the listings are compared exactly.
    void SetUp() override {
        root = fs::temp_directory_path() / ("grooble_mixexport_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        // Interleaved stereo: 9600 samples are 4800 frames, or 19200 bytes of sample data.
        samples.resize(2 * 4800);
        // A ramp from -1000 to 999 that restarts every 2000 samples, so shifted, cut or swapped
        // data differs from it. The inner cast to int comes before the subtraction because i is
        // unsigned.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(int(i % 2000) - 1000);
    }
    void TearDown() override { fs::remove_all(root); }
    // The take only points into samples, so it must not be used after samples is resized or the
    // fixture is gone. Frames count left and right pairs, hence the division by two.
    MixTake Take(const std::string& name = "Grooble-SunnyPark-2026-12-25-0312") {
        return {.baseName = name, .stereo = samples.data(), .frames = int64_t(samples.size() / 2)};
    }
    // Sorted because directory_iterator gives no fixed order. It lists names starting with a dot
    // as well, which is how a leftover part is noticed, but does not go into subfolders.
    std::vector<fs::path> Files(const fs::path& dir) {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path root;
    std::vector<int16_t> samples;
};

TEST_F(FolderSave, MakesTheFolderAndWritesTheWholeWav) {
    // Neither "Music" nor "deeper" exists yet, so the save has to create the whole chain.
    FolderMixExport saver((root / "Music" / "deeper").string());
    const MixSaveResult r = saver.Save(Take());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.where, (root / "Music" / "deeper" / "Grooble-SunnyPark-2026-12-25-0312.wav").string());
    std::ifstream in(r.where, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header plus 9600 samples of two bytes gives 19244. This has to be an ASSERT: with
    // a shorter file the memcmp below would read past the end of bytes.
    ASSERT_EQ(bytes.size(), 44 + samples.size() * 2);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // Compares with the samples as they lie in memory. WAV data is little-endian, so the
    // comparison expects a little-endian host.
    EXPECT_EQ(std::memcmp(bytes.data() + 44, samples.data(), samples.size() * 2), 0);
    EXPECT_EQ(Files(root / "Music" / "deeper").size(), 1u);  // no temporary left behind
}

TEST_F(FolderSave, NeverReplacesAFileOfTheSameName) {
    FolderMixExport saver(root.string());
    // The unnamed stream is destroyed at the end of the statement, so the text is in the file
    // before the first save looks for a free name.
    std::ofstream(root / "Grooble-SunnyPark-2026-12-25-0312.wav") << "an older take";
    // The plain name is taken, so this save gets "-2" and the next one "-3"; the numbering starts
    // at 2.
    EXPECT_TRUE(saver.Save(Take()).ok);
    const MixSaveResult third = saver.Save(Take());
    EXPECT_EQ(fs::path(third.where).filename(), "Grooble-SunnyPark-2026-12-25-0312-3.wav");
    // "-" sorts before "." in ASCII, which puts the numbered names ahead of the plain one.
    EXPECT_EQ(Files(root), (std::vector<fs::path>{"Grooble-SunnyPark-2026-12-25-0312-2.wav",
                                                  "Grooble-SunnyPark-2026-12-25-0312-3.wav",
                                                  "Grooble-SunnyPark-2026-12-25-0312.wav"}));
    std::ifstream older(root / "Grooble-SunnyPark-2026-12-25-0312.wav");
    std::string text;
    std::getline(older, text);
    EXPECT_EQ(text, "an older take");
}

TEST_F(FolderSave, AFolderThatCannotBeMadeIsNamedInTheError) {
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the test runs with, root included.
    std::ofstream(root / "file") << "x";
    const MixSaveResult r = FolderMixExport((root / "file" / "Music").string()).Save(Take());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("can't use the folder " + (root / "file" / "Music").string()), std::string::npos) << r.error;
}

TEST_F(FolderSave, AFullDiskLeavesNoPartialFile) {
    // A file-size limit fails the writes as a full disk does (EFBIG instead of ENOSPC).
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write returns EFBIG instead and the save can report it.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit keeps its value, because an unprivileged
    // process could not raise it again afterwards.
    struct rlimit small = old;
    // 4096 bytes are less than the 19244 of the finished file, so the save fails after it could
    // have written a part of it.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const MixSaveResult r = FolderMixExport(root.string()).Save(Take());
    // The limit and the signal handler go back before any expectation runs, so the test runner's
    // own output files are not held to 4096 bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(r.ok);
    // The message names the final file, not the temporary one being written.
    EXPECT_NE(r.error.find("can't write " + (root / "Grooble-SunnyPark-2026-12-25-0312.wav").string() + ": "),
              std::string::npos)
        << r.error;
    EXPECT_NE(r.error.find("too large"), std::string::npos) << r.error;
    EXPECT_TRUE(Files(root).empty());
}

// A save killed while writing leaves its partial take; the next save removes it, and the older
// pid-less partial name once it is a minute old, but nothing of another name or a live process.
TEST_F(FolderSave, TheNextSaveRemovesPartialTakesOfKilledSaves) {
    std::vector<int16_t> big(size_t(48000) * 2 * 120);  // two minutes, about 23 MB
    bool killedMidSave = false;
    // Whether the kill lands inside the save is a race, so it gets up to 20 attempts and stops at
    // the first one that leaves a part.
    for (int attempt = 0; attempt < 20 && !killedMidSave; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, so it neither runs the test runner's exit handlers nor
        // flushes output buffers copied from the parent.
        if (child == 0) {
            FolderMixExport(root.string())
                .Save({.baseName = "Grooble-Killed-2026-01-01-0000",
                       .stereo = big.data(),
                       .frames = int64_t(big.size() / 2)});
            ::_exit(0);
        }
        // A part is called "." plus the final file name plus ".part-" and the id of the saving
        // process, which the parent knows from fork.
        const fs::path part = root / (".Grooble-Killed-2026-01-01-0000.wav.part-" + std::to_string(child));
        // Waits for the part to appear, for at least 4 seconds in all (200000 times 20
        // microseconds), so the kill does not come before the save has begun.
        for (int i = 0; i < 200000 && !fs::exists(part); ++i) ::usleep(20);
        ::kill(child, SIGKILL);
        // Waiting for the child matters twice: the folder no longer changes when it is checked,
        // and the id is released, since a killed child that was not reaped still occupies it.
        int status = 0;
        ::waitpid(child, &status, 0);
        killedMidSave = fs::exists(part);
        if (!killedMidSave) {  // the save finished first: try again
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(root)) fs::remove(e.path(), ec);
        } else {
            const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
            // Only "Old" is to be removed, once it is back-dated below. "Fresh" is too young,
            // "part-x" carries no process id, ".mine" lacks the Grooble prefix, and "notes.txt" is
            // no part at all.
            for (const char* name : {".Grooble-Old-2026-01-01-0000.wav.part", ".Grooble-Fresh-2026-01-01-0000.wav.part",
                                     ".Grooble-Odd.wav.part-x", ".mine.wav.part-1", "notes.txt"})
                std::ofstream(root / name) << "x";
            // Set after the file is written, because writing would move the time back to now. Five
            // minutes is well over the one-minute limit.
            fs::last_write_time(root / ".Grooble-Old-2026-01-01-0000.wav.part", old);
            // A save of the process running this test's runner is still going on.
            std::ofstream(root / (".Grooble-Live-2026-01-01-0000.wav.part-" + std::to_string(::getppid()))) << "x";
        }
    }
    ASSERT_TRUE(killedMidSave) << "no kill landed inside a save";
    ASSERT_TRUE(FolderMixExport(root.string()).Save(Take()).ok);
    // Missing from the list are the killed child's part and "Old". Capitals sort before small
    // letters, so ".Grooble" names precede ".mine".
    EXPECT_EQ(Files(root),
              (std::vector<fs::path>{".Grooble-Fresh-2026-01-01-0000.wav.part",
                                     ".Grooble-Live-2026-01-01-0000.wav.part-" + std::to_string(::getppid()),
                                     ".Grooble-Odd.wav.part-x", ".mine.wav.part-1",
                                     "Grooble-SunnyPark-2026-12-25-0312.wav", "notes.txt"}));
}

// The same rules for each kind of partial file (the videos' too), and only for that kind: a
// dead process's part goes, a live one's, a fresh pid-less one and the other kind's stay.
TEST_F(FolderSave, StalePartsAreRemovedByKind) {
    // A child that exits at once supplies a process id that was real and is now free.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);  // reaped: its pid names a process that is gone
    const std::string dead = std::to_string(child), live = std::to_string(::getppid());
    for (const std::string ext : {".wav", ".mp4"}) {
        SCOPED_TRACE(ext);
        const std::string other = ext == ".wav" ? ".mp4" : ".wav";
        std::error_code ec;
        // Empties the folder between rounds, as files kept in the ".wav" round would otherwise
        // appear in the ".mp4" listing.
        for (const auto& e : fs::directory_iterator(root)) fs::remove(e.path(), ec);
        // A (dead process) and D (back-dated below) must go. B has a live process, C is fresh, E
        // is of the other kind, and the "1x" of F is not a plain number, so these four stay.
        for (const std::string& name :
             {".Grooble-A" + ext + ".part-" + dead, ".Grooble-B" + ext + ".part-" + live, ".Grooble-C" + ext + ".part",
              ".Grooble-D" + ext + ".part", ".Grooble-E" + other + ".part-" + dead, ".Grooble-F" + ext + ".part-1x"})
            std::ofstream(root / name) << "x";
        fs::last_write_time(root / (".Grooble-D" + ext + ".part"),
                            fs::file_time_type::clock::now() - std::chrono::minutes(5));
        RemoveStaleParts(root.string(), ext);
        EXPECT_EQ(Files(root),
                  (std::vector<fs::path>{".Grooble-B" + ext + ".part-" + live, ".Grooble-C" + ext + ".part",
                                         ".Grooble-E" + other + ".part-" + dead, ".Grooble-F" + ext + ".part-1x"}));
    }
}

TEST_F(FolderSave, RefusesAnEmptyTakeOrANameWithAFolderInIt) {
    FolderMixExport saver(root.string());
    MixTake empty = Take();
    empty.frames = 0;
    EXPECT_FALSE(saver.Save(empty).ok);
    // Joined to the folder, this name would put the file beside root instead of inside it.
    EXPECT_FALSE(saver.Save(Take("../outside")).ok);
    EXPECT_FALSE(FolderMixExport("").Save(Take()).ok);
    EXPECT_TRUE(Files(root).empty());
}

// ---- the music folder ----

struct MusicFolderCase {
    // Used as the test's name suffix, where GoogleTest accepts only letters, digits and
    // underscores, and in the home folder's name.
    const char* name;
    const char* userDirs;  // the user-dirs.dirs text; null: no such file
    const char* envMusic;  // XDG_MUSIC_DIR in the environment; null: unset
    bool configHome;       // XDG_CONFIG_HOME set to <home>/cfg (else ~/.config is read)
    const char* expected;  // "~" stands for the home folder
};
class MusicFolder : public ::testing::TestWithParam<MusicFolderCase> {};

TEST_P(MusicFolder, FollowsTheUserDirsFile) {
    const MusicFolderCase& c = GetParam();
    const fs::path home = fs::temp_directory_path() / ("grooble_home_" + std::to_string(::getpid()) + "_" + c.name);
    fs::remove_all(home);
    // Only the folder the case selects is created, so a lookup that reads the other one finds no
    // file and returns a different answer.
    const fs::path config = c.configHome ? home / "cfg" : home / ".config";
    fs::create_directories(config);
    if (c.userDirs) std::ofstream(config / "user-dirs.dirs") << c.userDirs;
    std::map<std::string, std::string> env{{"HOME", home.string()}};
    if (c.envMusic) env["XDG_MUSIC_DIR"] = c.envMusic;
    if (c.configHome) env["XDG_CONFIG_HOME"] = (home / "cfg").string();
    // Answers like getenv, with null for an unset name. The returned pointers stay valid because
    // env is not changed during the call.
    const std::string found = sdl::UserMusicFolder([&](const char* k) -> const char* {
        auto it = env.find(k);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    std::string expected = c.expected;
    // Only a leading "~" is replaced: "~/Musik" becomes the home path plus "/Musik", while
    // "/srv/tunes" stays as it is.
    if (expected.rfind("~", 0) == 0) expected = home.string() + expected.substr(1);
    EXPECT_EQ(found, expected);
    fs::remove_all(home);
}

// The order of precedence is a usable file entry, then the environment, then ~/Music. An entry
// that is just "$HOME/" counts as switched off, a relative path is ignored, the last of several
// entries wins, and a trailing slash is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, MusicFolder,
    ::testing::Values(
        MusicFolderCase{"NoFile", nullptr, nullptr, false, "~/Music"},
        MusicFolderCase{"HomeRelative", "# comment\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n", nullptr, false, "~/Musik"},
        MusicFolderCase{"Absolute", "XDG_MUSIC_DIR=\"/srv/tunes/\"\n", nullptr, false, "/srv/tunes"},
        MusicFolderCase{"LastWins", "XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n", nullptr, false, "~/B"},
        MusicFolderCase{"OtherKeysOnly", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", nullptr, false, "~/Music"},
        MusicFolderCase{"SwitchedOff", "XDG_MUSIC_DIR=\"$HOME/\"\n", nullptr, false, "~/Music"},
        MusicFolderCase{"RelativeIgnored", "XDG_MUSIC_DIR=\"Music2\"\n", nullptr, false, "~/Music"},
        MusicFolderCase{"EnvWhenNoFileEntry", nullptr, "/mnt/music", false, "/mnt/music"},
        MusicFolderCase{"FileBeatsEnv", "XDG_MUSIC_DIR=\"$HOME/Songs\"\n", "/mnt/music", false, "~/Songs"},
        MusicFolderCase{"ConfigHome", "XDG_MUSIC_DIR=\"$HOME/FromCfg\"\n", nullptr, true, "~/FromCfg"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without HOME there is nothing to put "/Music" after, so the result is empty rather than a path
// from the root.
TEST(MusicFolderHome, NoHomeGivesNoFolder) {
    EXPECT_EQ(sdl::UserMusicFolder([](const char*) -> const char* { return nullptr; }), "");
}

}  // namespace
}  // namespace grooble

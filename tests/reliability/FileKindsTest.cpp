// Files named from outside that are not what they claim: FIFOs, devices and endless or huge
// files as the store, the settings or the script are refused with a clear error and never
// block or fill memory; a store that is a symbolic link is saved through the link; outputs
// never write through a symbolic link planted in the output folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/headless/ScriptRunner.h"
#include "engine/prefs/PrefsBackend.h"
#include "tests/common/ReadFile.h"

namespace {

namespace fs = std::filesystem;

using grooble::test::ReadAll;

struct Scratch {
    fs::path dir;
    explicit Scratch(const std::string& name) {
        dir = fs::temp_directory_path() / ("grooble_special_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    // A FIFO nobody writes to: a blocking open of it waits forever.
    fs::path Fifo() const {
        const fs::path p = dir / "fifo";
        EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
        return p;
    }
    // A regular file of `bytes` that takes no disk (sparse).
    fs::path Sparse(size_t bytes) const {
        const fs::path p = dir / "huge";
        std::ofstream(p).close();
        fs::resize_file(p, bytes);
        return p;
    }
};

enum class Input { Prefs, Settings, Script };
enum class Special { Fifo, DevZero, Huge };
struct OddInputCase {
    const char* name;
    Input input;
    Special special;
    const char* error;  // in the runner's error
};
class OddInput : public ::testing::TestWithParam<OddInputCase> {};
TEST_P(OddInput, IsRefusedWithAClearError) {
    const OddInputCase& c = GetParam();
    Scratch scratch(c.name);
    std::string path = "/dev/zero";
    if (c.special == Special::Fifo) path = scratch.Fifo().string();
    if (c.special == Special::Huge)
        path = scratch.Sparse(c.input == Input::Script ? ScriptRunner::kMaxScriptBytes + 1 : (size_t(1) << 20) + 1)
                   .string();
    RunnerOptions o;
    o.outDir = (scratch.dir / "out").string();
    o.assetsDir = GROOBLE_ASSETS_DIR;
    o.scriptPath = (scratch.dir / "script.json").string();
    std::ofstream(o.scriptPath) << R"([{"wait": 0.5}])";
    if (c.input == Input::Prefs) o.prefsFile = path;
    if (c.input == Input::Settings) o.settingsFiles = {path};
    if (c.input == Input::Script) o.scriptPath = path;
    ScriptRunner runner(o);
    EXPECT_NE(runner.Run(), 0);
    EXPECT_NE(runner.error().find(path), std::string::npos) << runner.error();
    EXPECT_NE(runner.error().find(c.error), std::string::npos) << runner.error();
}
INSTANTIATE_TEST_SUITE_P(
    Cases, OddInput,
    ::testing::Values(
        OddInputCase{"PrefsFifo", Input::Prefs, Special::Fifo, "not a regular file (a FIFO)"},
        OddInputCase{"PrefsDevZero", Input::Prefs, Special::DevZero, "not a regular file (a character device)"},
        OddInputCase{"SettingsFifo", Input::Settings, Special::Fifo, "not a regular file (a FIFO)"},
        OddInputCase{"SettingsDevZero", Input::Settings, Special::DevZero, "not a regular file (a character device)"},
        OddInputCase{"SettingsHuge", Input::Settings, Special::Huge, "longer than 1048576 bytes"},
        OddInputCase{"ScriptFifo", Input::Script, Special::Fifo, "not a regular file (a FIFO)"},
        OddInputCase{"ScriptDevZero", Input::Script, Special::DevZero, "not a regular file (a character device)"},
        OddInputCase{"ScriptHuge", Input::Script, Special::Huge, "longer than 16777216 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// The store's own reader, as the desktop game meets its data folder: never blocks, never reads
// without end, and leaves what it cannot read untouched.
TEST(OddStore, FifoDeviceAndHugeFilesAreUnreadableNotRead) {
    Scratch scratch("store");
    const fs::path huge = scratch.Sparse(grooble::FilePrefsBackend::kMaxFileBytes + 1);
    for (auto [path, why] :
         {std::pair{scratch.Fifo().string(), std::string("not a regular file (a FIFO)")},
          std::pair{std::string("/dev/zero"), std::string("not a regular file (a character device)")},
          std::pair{huge.string(), std::string("longer than")}}) {
        grooble::PrefsLoad loaded = grooble::FilePrefsBackend(path).Load();
        EXPECT_EQ(loaded.status, grooble::PrefsLoad::Status::Unreadable) << path;
        EXPECT_NE(loaded.error.find(why), std::string::npos) << loaded.error;
    }
    EXPECT_EQ(fs::file_size(huge), grooble::FilePrefsBackend::kMaxFileBytes + 1);
}

// The store as a link (into a synced folder, say): the first save and later ones go to where it
// points, the link stays a link.
struct LinkedStoreCase {
    const char* name;
    bool targetExists;
    bool relative;
    bool chain;  // a link to a link
};
class LinkedStore : public ::testing::TestWithParam<LinkedStoreCase> {};
TEST_P(LinkedStore, IsSavedThroughTheLink) {
    const LinkedStoreCase& c = GetParam();
    Scratch scratch(c.name);
    fs::create_directories(scratch.dir / "synced");
    const fs::path target = scratch.dir / "synced" / "store.json";
    if (c.targetExists) std::ofstream(target) << R"({"IsOnMusic":0})";
    const fs::path link = scratch.dir / "prefs.json";
    fs::path pointsTo = c.relative ? fs::path("synced/store.json") : target;
    if (c.chain) {
        fs::create_symlink(pointsTo, scratch.dir / "middle.json");
        pointsTo = "middle.json";
    }
    fs::create_symlink(pointsTo, link);
    RunnerOptions o;
    o.outDir = (scratch.dir / "out").string();
    o.assetsDir = GROOBLE_ASSETS_DIR;
    o.prefsFile = link.string();
    o.scriptPath = "inline";
    ScriptRunner runner(o);
    // The first start writes the empty monster record; the settings tap saves again.
    ASSERT_EQ(runner.RunText(R"([{"wait": 2.6}, {"tap": "Canvas/Menu/BtnSettings"}, {"wait": 0.6}])"), 0)
        << runner.error();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), pointsTo);
    const nlohmann::json stored = nlohmann::json::parse(ReadAll(target));
    EXPECT_EQ(stored["DataMixMonsters"], "{\"listCharacterMix\":[]}");
    if (c.targetExists) {
        EXPECT_EQ(stored["IsOnMusic"], 0) << "the target's content was read through the link";
    }
    for (const auto& e : fs::directory_iterator(scratch.dir / "synced"))
        EXPECT_EQ(e.path().filename(), "store.json") << "no temp file left";
}
INSTANTIATE_TEST_SUITE_P(Cases, LinkedStore,
                         ::testing::Values(LinkedStoreCase{"Absolute", true, false, false},
                                           LinkedStoreCase{"Relative", true, true, false},
                                           LinkedStoreCase{"Dangling", false, false, false},
                                           LinkedStoreCase{"Chain", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A link planted in the output folder at an output's name: the step fails naming it, and the
// file it points to is left as it was.
struct PlantedOutputCase {
    const char* name;
    const char* file;  // planted in the output folder, pointing at ../victim.txt
    const char* script;
    bool stepFails;  // analytics are best effort: the run goes on, the line is dropped
};
class PlantedOutput : public ::testing::TestWithParam<PlantedOutputCase> {};
TEST_P(PlantedOutput, IsNotWrittenThrough) {
    const PlantedOutputCase& c = GetParam();
    Scratch scratch(c.name);
    const fs::path out = scratch.dir / "out";
    fs::create_directories(out);
    std::ofstream(scratch.dir / "victim.txt") << "keep me";
    fs::create_symlink("../victim.txt", out / c.file);
    RunnerOptions o;
    o.outDir = out.string();
    o.assetsDir = GROOBLE_ASSETS_DIR;
    o.scriptPath = "inline";
    ScriptRunner runner(o);
    const int code = runner.RunText(c.script);
    if (c.stepFails) {
        EXPECT_NE(code, 0);
        EXPECT_NE(runner.error().find("a symbolic link"), std::string::npos) << runner.error();
    } else {
        EXPECT_EQ(code, 0) << runner.error();
    }
    EXPECT_EQ(ReadAll(scratch.dir / "victim.txt"), "keep me");
}
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedOutput,
    ::testing::Values(PlantedOutputCase{"State", "s.json", R"([{"wait": 0.2}, {"state": "s.json"}])", true},
                      PlantedOutputCase{"Screenshot", "s.png", R"([{"wait": 0.2}, {"screenshot": "s.png"}])", true},
                      // Opening a level logs an analytics event.
                      PlantedOutputCase{
                          "Analytics", "analytics.jsonl",
                          R"([{"wait": 2.6}, {"tap": "Canvas/Menu/ModeList/Content/Mode_moon_lofi"}, {"wait": 1.0}])",
                          false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

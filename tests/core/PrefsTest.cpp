#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

using namespace grooble;
namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("grooble-prefs-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};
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
        PlayerPrefs prefs(std::make_unique<FilePrefsBackend>(file));
        prefs.SetInt("hero_01", 1);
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
    std::ofstream(file) << "{\"IsOnMusic\": 0, broken";
    LogCapture capture;
    PlayerPrefs prefs(std::make_unique<FilePrefsBackend>(file.string()));
    EXPECT_FALSE(prefs.HasKey("IsOnMusic"));
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("prefs.json"), std::string::npos);
    bool found = false;
    for (auto& e : fs::directory_iterator(dir.path)) {
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
            found = true;
            EXPECT_EQ(ReadAll(e.path()), "{\"IsOnMusic\": 0, broken");
        }
    }
    EXPECT_TRUE(found);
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
        j["DataMixMonsters"] = std::string(300 * 1024, fill);
        return j.dump();
    };
    const std::string initial = record('a');
    ASSERT_TRUE(WriteFileAtomically(file, initial));
    const std::string b = record('b'), c = record('c');
    for (int round = 0; round < 12; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) WriteFileAtomically(file, i % 2 ? b : c);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300 + round * 700));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::string now = ReadAll(file);
        EXPECT_TRUE(now == initial || now == b || now == c) << "round " << round << " size " << now.size();
        EXPECT_FALSE(nlohmann::json::parse(now, nullptr, false).is_discarded());
    }
}

// A monster save killed (SIGKILL) at each of its system calls in turn, through the game's own
// record on the file store: whatever the moment, the store on disk is whole and holds the
// monsters from before the save (and the new one once the save got far enough), the entry this
// build cannot read included, and the next start removes what the killed save left behind.
// The child is stopped at every system call with ptrace, so every point of the save is tried.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/GameDataController.h"
#include "tests/common/ReadFile.h"

namespace {

using namespace grooble;
namespace fs = std::filesystem;

using grooble::test::ReadAll;

// In the child: loads the record as the game does, stops for the tracer, saves one monster.
[[noreturn]] void SaveOneMonster(const std::string& store) {
    StandardEngine engine;
    PlayerPrefs::Install(engine, std::make_unique<FilePrefsBackend>(store));
    auto& data = engine.CreateObject({.name = "GameDataController"}).AddComponent<GameDataController>();
    CharactersMixInfo monster;
    monster.soundID = "WubWub";
    monster.partsCharacters[ObjectState::Body] = {ObjectState::Body, "Zorp", 0, 0, 0};
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
    ::raise(SIGSTOP);
    data.MixCharacterLocalDataSave()->OnAddCharacterMix(monster);
    ::_exit(0);
}

enum class Trial { Killed, Finished, Untraceable };

// Runs the save in a child and kills it on entering its `killAt`-th system call (1 = the
// first); Finished when the save ended before that call.
Trial SaveKilledAt(const std::string& store, int killAt) {
    const pid_t child = ::fork();
    if (child == 0) SaveOneMonster(store);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSTOPPED(status)) return Trial::Untraceable;  // ptrace is not allowed here
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int entered = 0, pending = 0;
    bool inCall = false;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(intptr_t(pending)));
        pending = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) return Trial::Finished;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pending = WSTOPSIG(status);  // a signal of its own: delivered
            continue;
        }
        inCall = !inCall;
        if (inCall && ++entered == killAt) break;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return Trial::Killed;
}

TEST(MonsterSaveKill, AtEverySystemCallTheStoreIsWholeAndTheNextStartCleansUp) {
    const fs::path dir = fs::temp_directory_path() / ("grooble_save_kill_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string store = (dir / "prefs.json").string();
    nlohmann::json list = nlohmann::json::array();
    for (int id = 0; id < 5; ++id)
        list.push_back({{"id", id}, {"soundID", "BoomBap"}, {"partsCharacters", nlohmann::json::object()}});
    list.push_back({{"id", 9}, {"partsCharacters", {{"Body", {{"partType", "oops"}}}}}});
    const std::string before =
        nlohmann::json{{"DataMixMonsters", nlohmann::json{{"listCharacterMix", list}}.dump()}}.dump();

    LogCapture quiet;  // every start reports the unreadable entry
    int oldKept = 0, newKept = 0, trials = 0;
    for (int killAt = 1; killAt < 2000; ++killAt) {
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        std::ofstream(store) << before;
        const Trial trial = SaveKilledAt(store, killAt);
        if (trial == Trial::Untraceable) GTEST_SKIP() << "ptrace is not allowed on this machine";
        if (trial == Trial::Finished) break;
        ++trials;
        const nlohmann::json onDisk = nlohmann::json::parse(ReadAll(store), nullptr, false);
        ASSERT_FALSE(onDisk.is_discarded()) << "killed at system call " << killAt << ": the store is not whole";
        const nlohmann::json saved = nlohmann::json::parse(onDisk["DataMixMonsters"].get<std::string>());
        const auto& monsters = saved["listCharacterMix"];
        ASSERT_TRUE(monsters.size() == 6 || monsters.size() == 7) << "killed at system call " << killAt;
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(monsters[i], list[i]) << "killed at system call " << killAt;
        (monsters.size() == 6 ? oldKept : newKept) += 1;

        // The next start: the store loads, and the killed save's temp file is gone.
        StandardEngine next;
        PlayerPrefs::Install(next, std::make_unique<FilePrefsBackend>(store));
        auto& data = next.CreateObject({.name = "GameDataController"}).AddComponent<GameDataController>();
        EXPECT_EQ(data.MixCharacterLocalDataSave()->OnGetCharacterMix().size(), monsters.size() - 1);
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "prefs.json") << "killed at system call " << killAt << ": " << name << " was left";
        }
    }
    EXPECT_GT(trials, 5) << "the save made fewer system calls than a safe write needs";
    EXPECT_GT(oldKept, 0);
    EXPECT_GT(newKept, 0) << "no kill landed after the rename";
    fs::remove_all(dir);
}

}  // namespace

// The saved-monster record with entries this build cannot read, through the real game: the
// readable monsters stay, the player is told, and building a new monster writes the unreadable
// ones back where they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "apps/headless/ScriptRunner.h"
#include "tests/common/ReadFile.h"

namespace {

namespace fs = std::filesystem;

using grooble::test::ReadJson;

TEST(SavedMonsters, UnreadableEntriesCostOnlyThemselvesAndAreWrittenBack) {
    // The process id keeps runs going on at the same time out of each other's directory, and
    // clearing it first drops what an earlier run may have left under the same id.
    const fs::path dir = fs::temp_directory_path() / ("grooble_saved_monsters_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const nlohmann::json good = nlohmann::json::parse(
        R"({"id":0,"soundID":"BoomBap","partsCharacters":{"Body":{"partType":3,"partName":"Blobby","positionX":0.0,"positionY":0.0,"positionZ":0.0}}})");
    const nlohmann::json badType =
        nlohmann::json::parse(R"({"id":7,"soundID":"WubWub","partsCharacters":{"Eyes":{"partType":"oops"}}})");
    const nlohmann::json future = nlohmann::json::parse(
        R"({"id":2,"soundID":"WubWub","partsCharacters":{"Tail":{"partType":9,"partName":"Curly"}},"mood":"happy"})");
    nlohmann::json list = nlohmann::json::array({good, badType, future, nullptr});
    // Ids 3 to 40 add 38 copies of the good entry, which with the good and future entries gives
    // the 40. The list then has 42 entries, and the two unreadable ones sit at index 1 and 3,
    // between readable ones, so a lost position would show.
    for (int id = 3; id < 41; ++id) {  // 40 readable monsters in all
        nlohmann::json m = good;
        m["id"] = id;
        list.push_back(m);
    }
    // The store keeps the record as a string that itself holds JSON, hence a dump inside a dump
    // here and a second parse when the file is read back below.
    const std::string record = nlohmann::json{{"listCharacterMix", list}}.dump();
    std::ofstream(dir / "prefs.json") << nlohmann::json{{"DataMixMonsters", record}}.dump();

    RunnerOptions o;
    o.outDir = (dir / "out").string();
    o.prefsFile = (dir / "prefs.json").string();
    o.assetsDir = GROOBLE_ASSETS_DIR;
    o.scriptPath = std::string(GROOBLE_SOURCE_DIR) + "/docs/examples/build_monster.json";
    ScriptRunner runner(o);
    ASSERT_EQ(runner.Run(), 0) << runner.error();

    const std::string notice = "2 saved monsters could not be read. They are kept, not lost.";
    const nlohmann::json first = ReadJson(dir / "out" / "08_beat.json");
    EXPECT_EQ(first["game"]["savedMonsters"].size(), 40u);
    EXPECT_EQ(first["game"]["unreadMonsters"], 2);
    EXPECT_EQ(first["game"]["saving"]["notice"]["text"], notice);
    EXPECT_EQ(first["game"]["saving"]["notice"]["shown"], 1);
    EXPECT_NE(std::find(first["log"].begin(), first["log"].end(), "I Notice: " + notice), first["log"].end())
        << first["log"];

    const nlohmann::json saved = ReadJson(dir / "out" / "09_saved.json")["game"]["savedMonsters"];
    // The new monster follows the 40 loaded ones, at index 40, with an id one above the highest in
    // the file.
    ASSERT_EQ(saved.size(), 41u);
    EXPECT_EQ(saved[40]["soundID"], "WubWub");
    EXPECT_EQ(saved[40]["id"], 41);

    const nlohmann::json prefs = ReadJson(dir / "prefs.json");
    const nlohmann::json written =
        nlohmann::json::parse(prefs["DataMixMonsters"].get<std::string>())["listCharacterMix"];
    // The 42 entries from before plus the new one: index 41 is the last old entry (id 40), index
    // 42 the new monster.
    ASSERT_EQ(written.size(), 43u);
    EXPECT_EQ(written[1], badType);
    EXPECT_EQ(written[2], future) << "a later build's part type and member, as they came";
    EXPECT_TRUE(written[3].is_null());
    EXPECT_EQ(written[41], list[41]);
    EXPECT_EQ(written[42]["id"], 41);
    int aside = 0;
    // With position 0, rfind can match just at the start of the key, so this counts the keys that
    // begin with the prefix.
    for (auto& [key, value] : prefs.items()) aside += key.rfind("DataMixMonsters.corrupt-", 0) == 0;
    EXPECT_EQ(aside, 1);
    fs::remove_all(dir);
}

}  // namespace

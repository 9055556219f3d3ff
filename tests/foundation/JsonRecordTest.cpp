/*
 * Checks how saved records turn into JSON text and back, first through the conversion functions
 * alone and then through the game data controller on top of the player prefs. The plain
 * conversions are strict: a bad member raises an error that names its path. The controller tests
 * imitate restarts: they seed a memory backend with stored text, boot an engine on it, create the
 * controller, and carry the backend's text over to the next boot. They show that data which can't
 * be read is reported, kept and written back instead of being lost.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/foundation/GameDataController.h"
#include "game/foundation/JsonRecord.h"

#include <cmath>
#include "engine/setup/Subsystems.h"

using namespace grooble;
using json_record::FromJson;
using json_record::ToJson;

struct FloatCase {
    float value;
    // The exact text expected, not just one that parses to the same number.
    const char* text;
};
class FloatText : public ::testing::TestWithParam<FloatCase> {};
TEST_P(FloatText, ShortestRoundTripWithPointZero) {
    auto [value, text] = GetParam();
    EXPECT_EQ(json_record::FloatText(value), text);
    float back = 0;
    ASSERT_TRUE(FromJson(json_record::FloatText(value), back));
    // Exact equality is intended: the text must be short and still lead back to the very same
    // float.
    EXPECT_EQ(back, value);
}
// Whole numbers gain ".0" so that they still look like floats, while a text with an exponent, such
// as 1e+20, is left without it. 3.4028235e38 is the largest finite float, so the top of the range
// must survive too.
INSTANTIATE_TEST_SUITE_P(Values, FloatText,
                         ::testing::Values(FloatCase{1.f, "1.0"}, FloatCase{0.1f, "0.1"}, FloatCase{-2.5f, "-2.5"},
                                           FloatCase{0.f, "0.0"}, FloatCase{123456.f, "123456.0"},
                                           FloatCase{1e20f, "1e+20"}, FloatCase{3.4028235e38f, "3.4028235e+38"},
                                           FloatCase{10.f, "10.0"}, FloatCase{1e-7f, "1e-07"}));

TEST(JsonRecord, DataMixWritesExactFormWithEnumNamedKeys) {
    DataMix mix;
    CharactersMixInfo m;
    m.id = 0;
    m.soundID = "beat_a";
    m.partsCharacters[ObjectState::Eyes] = {ObjectState::Eyes, "eyes_b", 0.1f, -1.f, 0.f};
    m.partsCharacters[ObjectState::Body] = {ObjectState::Body, "body_a", 1.f, 2.f, 0.f};
    mix.listCharacterMix.push_back(m);
    std::string text = ToJson(mix);
    // Compared as exact text, so member order, spacing and number form are all pinned. Part keys
    // are written as enum names, while partType inside each part stays a number: 1 for Eyes, 3 for
    // Body.
    EXPECT_EQ(
        text,
        "{\"listCharacterMix\":[{\"id\":0,\"soundID\":\"beat_a\",\"partsCharacters\":{"
        "\"Eyes\":{\"partType\":1,\"partName\":\"eyes_b\",\"positionX\":0.1,\"positionY\":-1.0,\"positionZ\":0.0},"
        "\"Body\":{\"partType\":3,\"partName\":\"body_a\",\"positionX\":1.0,\"positionY\":2.0,\"positionZ\":0.0}}}]}");
    DataMix back;
    ASSERT_TRUE(FromJson(text, back));
    ASSERT_EQ(back.listCharacterMix.size(), 1u);
    EXPECT_EQ(back.listCharacterMix[0].partsCharacters.at(ObjectState::Body).partName, "body_a");
    // Writing the parsed record again must give identical text, so a load followed by a save
    // changes nothing.
    EXPECT_EQ(ToJson(back), text);
}

TEST(JsonRecord, TextsAreEscapedAndReadBack) {
    PartCharacterInfo p;
    p.partName = "say \"hi\"\\ \n\t\x01 \xc3\xa9t\xc3\xa9";
    std::string text = ToJson(p);
    EXPECT_NE(text.find("\\u0001"), std::string::npos);
    PartCharacterInfo back;
    ASSERT_TRUE(FromJson(text, back));
    EXPECT_EQ(back.partName, p.partName);
}

TEST(JsonRecord, MissingMembersKeepConstructorValuesAndNullIsAbsent) {
    PartCharacterInfo p;
    p.partName = "keep";
    p.positionX = 7;
    // Only positionY is present, so the other members must keep what the object held before the
    // call. FromJson fills an existing object and does not reset it first.
    ASSERT_TRUE(FromJson("{\"positionY\":2.5}", p));
    EXPECT_EQ(p.partName, "keep");
    EXPECT_FLOAT_EQ(p.positionX, 7);
    EXPECT_FLOAT_EQ(p.positionY, 2.5f);
    // A null document is reported by the return value, not by a RecordError.
    EXPECT_FALSE(FromJson("null", p));
}

struct BadRecordCase {
    const char* text;
    // A fragment of the error message, usually the tail of the member's path, so the cases don't
    // depend on the full wording.
    const char* mentions;
};
class BadRecord : public ::testing::TestWithParam<BadRecordCase> {};
TEST_P(BadRecord, ErrorNamesTheMember) {
    auto [text, mentions] = GetParam();
    DataMix mix;
    try {
        FromJson(text, mix);
        // Reached only if the bad text raised no error. FAIL also leaves the test at once.
        FAIL() << "accepted " << text;
    } catch (const json_record::RecordError& e) {
        EXPECT_NE(std::string(e.what()).find(mentions), std::string::npos) << e.what();
    }
}
// The integer cases sit one past each end of int32. 4294967296 is 2^32, which would turn into a
// valid-looking 0 if it were simply cut to 32 bits. 1e39 fits a double but not a float, so the
// record code has to refuse it, whereas 1e400 overflows a double and is already refused by the
// parser.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadRecord,
    ::testing::Values(
        BadRecordCase{"{\"listCharacterMix\":[", "not valid JSON"},
        BadRecordCase{"{\"listCharacterMix\":5}", "$.listCharacterMix"},
        BadRecordCase{"{\"listCharacterMix\":[{\"id\":\"x\"}]}", "[0].id"},
        BadRecordCase{"{\"listCharacterMix\":[{\"partsCharacters\":{\"Tail\":{}}}]}", "unknown key \"Tail\""},
        // Beyond float: would read as infinity, save as null, then fail.
        BadRecordCase{"{\"listCharacterMix\":[{\"partsCharacters\":{\"Head\":{\"positionX\":1e39}}}]}",
                      ".Head.positionX: expected a finite number"},
        BadRecordCase{"{\"listCharacterMix\":[{\"partsCharacters\":{\"Head\":{\"positionY\":-3.5e38}}}]}",
                      ".Head.positionY: expected a finite number"},
        BadRecordCase{"{\"listCharacterMix\":[{\"id\":2147483648}]}", "[0].id: expected an integer in range"},
        BadRecordCase{"{\"listCharacterMix\":[{\"id\":-2147483649}]}", "[0].id: expected an integer in range"},
        BadRecordCase{"{\"listCharacterMix\":[{\"partsCharacters\":{\"Head\":{\"partType\":4294967296}}}]}",
                      ".Head.partType: expected an integer"},
        BadRecordCase{"{\"listCharacterMix\":[{\"id\":1e400}]}", "number overflow"}));

struct DataControllerFixture : ::testing::Test {
    std::unique_ptr<Engine> engine = std::make_unique<StandardEngine>();
    // Points into the prefs of the current engine, which owns the backend. Each Boot replaces it,
    // so a pointer copied earlier must not be used afterwards.
    MemoryPrefsBackend* backend = nullptr;
    // What the next Boot starts from; empty means a player with nothing saved. Copy the backend's
    // text here before booting again, because that destroys the old backend.
    std::optional<std::string> stored;

    // Imitates a restart: a new engine and a new backend that share nothing with the previous run
    // except the stored text. Call it before Controller(), which would otherwise work on the prefs
    // of the engine made with the fixture.
    void Boot() {
        engine = std::make_unique<StandardEngine>();
        auto b = std::make_unique<MemoryPrefsBackend>();
        b->stored = stored;
        // The address is taken before ownership moves into the prefs.
        backend = b.get();
        PlayerPrefs::Install(*engine, std::move(b));
    }
    // Every call adds another object with its own controller, so the tests call it once per boot
    // and keep the result if they need it again.
    GameDataController& Controller() {
        return engine->CreateObject({.name = "GameDataController"}).AddComponent<GameDataController>();
    }
};

TEST_F(DataControllerFixture, FirstRunWritesEmptyRecordSecondRunReadsIt) {
    Boot();
    Controller();
    EXPECT_EQ(PlayerPrefs::Of(*engine).GetString("DataMixMonsters"), "{\"listCharacterMix\":[]}");
    // The first run stores its empty default straight away, in a single save.
    EXPECT_EQ(backend->saves, 1);
    stored = backend->stored;
    Boot();
    auto& c = Controller();
    EXPECT_EQ(backend->saves, 0);  // the default is not written again
    EXPECT_TRUE(c.MixCharacterLocalDataSave()->OnGetCharacterMix().empty());
}

TEST_F(DataControllerFixture, IdsGrowFromLargestAndEverySavePersists) {
    Boot();
    auto* record = Controller().MixCharacterLocalDataSave();
    CharactersMixInfo m;
    record->OnAddCharacterMix(m);
    record->OnAddCharacterMix(m);
    // Changing the id through the returned reference makes 5 the largest, so the next one must be
    // 6 and not the list's size, 2.
    record->OnGetCharacterMix()[0].id = 5;
    record->OnAddCharacterMix(m);
    auto& list = record->OnGetCharacterMix();
    EXPECT_EQ(list[1].id, 1);
    EXPECT_EQ(list[2].id, 6);
    // No explicit save is called; the adds alone must have brought the backend up to date.
    stored = backend->stored;
    Boot();
    EXPECT_EQ(Controller().MixCharacterLocalDataSave()->OnGetCharacterMix().size(), 3u);
}

// A stored id at the top of int32: one more would overflow, so the lowest free id is taken.
TEST_F(DataControllerFixture, IdAfterTheInt32MaximumIsTheLowestFreeOne) {
    // The record is a string inside the prefs' own JSON, hence the escaped quotes. Ids 0, 1, 3 and
    // the int32 maximum are taken.
    stored = R"({"DataMixMonsters":"{\"listCharacterMix\":[{\"id\":0},{\"id\":2147483647},{\"id\":1},{\"id\":3}]}"})";
    Boot();
    auto* record = Controller().MixCharacterLocalDataSave();
    ASSERT_EQ(record->OnGetCharacterMix().size(), 4u);
    record->OnAddCharacterMix(CharactersMixInfo{});
    record->OnAddCharacterMix(CharactersMixInfo{});
    auto& list = record->OnGetCharacterMix();
    // The lowest gap is 2. Once that is used, 0 to 3 are all taken and the next gap is 4.
    EXPECT_EQ(list[4].id, 2);
    EXPECT_EQ(list[5].id, 4);
    stored = backend->stored;
    Boot();
    EXPECT_EQ(Controller().MixCharacterLocalDataSave()->OnGetCharacterMix().size(), 6u);
}

TEST_F(DataControllerFixture, UnreadableRecordIsKeptAsideAndDefaultUsed) {
    // Only the inner record is cut off. The surrounding prefs text is valid, so the prefs load and
    // the failure belongs to this one record.
    stored = R"({"DataMixMonsters":"{\"listCharacterMix\":[{\"id\":"})";
    Boot();
    // Has to exist before the controller is created, since that is when the record is read and the
    // error logged.
    LogCapture capture;
    auto& c = Controller();
    EXPECT_TRUE(c.MixCharacterLocalDataSave()->OnGetCharacterMix().empty());
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("DataMixMonsters"), std::string::npos);
    bool keptAside = false;
    // The key's ending is not fixed by the test, so entries are searched by prefix. rfind with
    // position 0 matches only at the start of the key.
    for (auto& [key, value] : PlayerPrefs::Of(*engine).entries())
        if (key.rfind("DataMixMonsters.corrupt-", 0) == 0) {
            keptAside = true;
            // The copy must be the unreadable text exactly, cut-off end included.
            EXPECT_EQ(std::get<std::string>(value), "{\"listCharacterMix\":[{\"id\":");
        }
    EXPECT_TRUE(keptAside);
}

// A record that does not read as a whole (not JSON, not a record) is kept aside as such, and the
// player hears of it as of single monsters.
TEST_F(DataControllerFixture, AWhollyUnreadableRecordTellsThePlayer) {
    // Three ways to fail as a whole: text that is not JSON, a list that is an object, and a top
    // level that is an array.
    for (const char* record : {"{\"listCharacterMix\":[{\"id\":", "{\"listCharacterMix\":{}}", "[]"}) {
        // Going through the JSON library escapes the record's quotes correctly when it becomes a
        // string value.
        stored = nlohmann::json{{"DataMixMonsters", record}}.dump();
        Boot();
        LogCapture capture;
        EXPECT_TRUE(Controller().MixCharacterLocalDataSave()->OnGetCharacterMix().empty()) << record;
        // One general message is expected here, without a number, because no single monsters could
        // be told apart.
        EXPECT_EQ(PlayerPrefs::Of(*engine).TakeMessages(),
                  std::vector<std::string>{"The saved monsters could not be read. They are kept, not lost."})
            << record;
    }
}

// One monster that does not read costs only that monster: the others load, it stays in the
// record where it was (and a copy is kept aside), the player is told once, and the next save
// writes it back.
struct BadMonsterCase {
    // Raw JSON for the middle element of the list. It must be valid JSON in itself, or the whole
    // record would fail to parse instead of one entry.
    const char* entry;
    // Part of the logged error. The [1] in it is the entry's position in the stored list, not
    // among the monsters that loaded.
    const char* reason;
    int nextId;  // an unread monster's id stays taken
};
class BadMonster : public DataControllerFixture, public ::testing::WithParamInterface<BadMonsterCase> {};
TEST_P(BadMonster, OnlyThatMonsterIsLeftOutAndItIsWrittenBack) {
    auto [entry, reason, nextId] = GetParam();
    const std::string good0 =
        R"({"id":0,"soundID":"BoomBap","partsCharacters":{"Body":{"partType":3,"partName":"Blobby","positionX":0.0,"positionY":0.0,"positionZ":0.0}}})";
    const std::string good1 = R"({"id":1,"soundID":"WubWub","partsCharacters":{}})";
    // The bad entry stands between two good ones, so a save that moved it to the end or dropped it
    // would show.
    const std::string record = "{\"listCharacterMix\":[" + good0 + "," + entry + "," + good1 + "]}";
    stored = nlohmann::json{{"DataMixMonsters", record}}.dump();
    Boot();
    LogCapture capture;
    auto* saved = Controller().MixCharacterLocalDataSave();
    auto& prefs = PlayerPrefs::Of(*engine);
    ASSERT_EQ(saved->OnGetCharacterMix().size(), 2u);
    // The good monster behind the bad one moves up to index 1 in the loaded list, though it is
    // element 2 in the store.
    EXPECT_EQ(saved->OnGetCharacterMix()[1].soundID, "WubWub");
    EXPECT_EQ(saved->unreadCount(), 1u);
    // Exactly one error for each bad monster, even for the case whose id and soundID are both of
    // the wrong type.
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find(reason), std::string::npos) << capture.Errors()[0];
    EXPECT_EQ(prefs.TakeMessages(),
              std::vector<std::string>{"1 saved monster could not be read. It is kept, not lost."});
    // Compared as text: loading alone must leave the stored record byte for byte as it was.
    EXPECT_EQ(prefs.GetString("DataMixMonsters"), record) << "nothing is written back at load";
    int aside = 0;
    for (auto& [key, value] : prefs.entries())
        if (key.rfind("DataMixMonsters.corrupt-", 0) == 0) {
            ++aside;
            // The copy is a complete record holding just the bad entry. Both sides are parsed
            // first, so spacing and member order don't matter.
            EXPECT_EQ(nlohmann::json::parse(std::get<std::string>(value)),
                      nlohmann::json::parse(std::string("{\"listCharacterMix\":[") + entry + "]}"));
        }
    EXPECT_EQ(aside, 1);

    // Adding a monster triggers the save that has to merge the loaded monsters with the unread
    // one.
    saved->OnAddCharacterMix(CharactersMixInfo{});
    const auto written = nlohmann::json::parse(prefs.GetString("DataMixMonsters"))["listCharacterMix"];
    // The three stored entries plus the new one.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0], nlohmann::json::parse(good0));
    EXPECT_EQ(written[1], nlohmann::json::parse(entry)) << "kept where it was";
    EXPECT_EQ(written[2], nlohmann::json::parse(good1));
    EXPECT_EQ(written[3]["id"], nextId);

    stored = backend->stored;
    Boot();
    LogCapture again;
    // Two good monsters and the added one. The bad entry is still in the store and fails again on
    // this boot.
    EXPECT_EQ(Controller().MixCharacterLocalDataSave()->OnGetCharacterMix().size(), 3u);
    aside = 0;
    // The comparison yields 0 or 1, so the sum counts matching keys. The copy from the first boot
    // came along in the stored text.
    for (auto& [key, value] : PlayerPrefs::Of(*engine).entries())
        aside += key.rfind("DataMixMonsters.corrupt-", 0) == 0;
    EXPECT_EQ(aside, 1) << "the same monster failing again is not copied again";
    // The message is given again on each start, unlike the copy.
    EXPECT_EQ(PlayerPrefs::Of(*engine).TakeMessages().size(), 1u);
}
// Where an integer id of 5 can still be read, it counts as taken and the next is 6, even though
// the rest of the entry fails. A null, an array and the text "5" offer no such id, so the next
// follows from the good ids 0 and 1 and is 2.
INSTANTIATE_TEST_SUITE_P(
    Entries, BadMonster,
    ::testing::Values(
        BadMonsterCase{R"({"id":5,"soundID":"x","partsCharacters":{"Body":{"partType":"oops","partName":"Boo"}}})",
                       "[1].partsCharacters.Body.partType: expected an integer", 6},
        BadMonsterCase{"null", "[1]: expected an object", 2},
        BadMonsterCase{"[{\"id\":5}]", "[1]: expected an object", 2},
        BadMonsterCase{R"({"id":5,"partsCharacters":{"Eyes":null}})", "[1].partsCharacters.Eyes: expected an object",
                       6},
        BadMonsterCase{R"({"id":5,"partsCharacters":[{"partType":3}]})", "[1].partsCharacters: expected an object", 6},
        BadMonsterCase{R"({"id":5,"partsCharacters":{"Head":{"positionX":1e39}}})",
                       "[1].partsCharacters.Head.positionX", 6},
        BadMonsterCase{R"({"id":"5","soundID":7})", "[1].id: expected an integer", 2}));

// Members and part types this build does not know (a later build's) read as nothing here but
// are written back as they came, in place.
TEST_F(DataControllerFixture, UnknownMembersAndPartTypesAreWrittenBackAsTheyCame) {
    // Unknown data sits at each level: "glow" inside a part, "Tail" as a part type, "mood" on the
    // monster and "version" on the record itself.
    const std::string record =
        R"({"listCharacterMix":[{"id":3,"soundID":"WubWub","partsCharacters":{"Body":{"partType":3,"partName":"Zorp",)"
        R"("positionX":0.5,"positionY":0.0,"positionZ":0.0,"glow":[1,2]},"Tail":{"partType":9,"partName":"Curly"}},)"
        R"("mood":"happy"}],"version":2})";
    stored = nlohmann::json{{"DataMixMonsters", record}}.dump();
    Boot();
    LogCapture capture;
    auto* saved = Controller().MixCharacterLocalDataSave();
    ASSERT_EQ(saved->OnGetCharacterMix().size(), 1u);
    // Only Body is loaded. Tail is passed over quietly here, while the plain FromJson refuses it
    // as an unknown key.
    EXPECT_EQ(saved->OnGetCharacterMix()[0].partsCharacters.size(), 1u);
    // Unknown data does not make a monster unread, so there is no error and no message either.
    EXPECT_EQ(saved->unreadCount(), 0u);
    EXPECT_TRUE(capture.Errors().empty());
    EXPECT_TRUE(PlayerPrefs::Of(*engine).TakeMessages().empty());
    saved->OnAddCharacterMix(CharactersMixInfo{});
    // Exact text again: the unknown members keep their places, and the new monster, with id 3 + 1
    // = 4, goes inside the list, ahead of "version".
    EXPECT_EQ(
        PlayerPrefs::Of(*engine).GetString("DataMixMonsters"),
        R"({"listCharacterMix":[{"id":3,"soundID":"WubWub","partsCharacters":{"Body":{"partType":3,"partName":"Zorp",)"
        R"("positionX":0.5,"positionY":0.0,"positionZ":0.0,"glow":[1,2]},"Tail":{"partType":9,"partName":"Curly"}},)"
        R"("mood":"happy"},{"id":4,"soundID":"","partsCharacters":{}}],"version":2})");
}

// The Mix Monsters content as the game reads it: steps, choices and part skeletons resolved;
// a broken file fails with the asset and the field named; the base-monster lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/setup/Subsystems.h"
#include "game/monsters/DataInfoBaseMonsters.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/monsters/MonsterContent.h"
#include "game/stage_core/DataController.h"
#include "tests/skeleton/TestSkeleton.h"

namespace {

using namespace grooble;

// Feeds JSON text to the real loaders and checks what comes out. AddText and AddDancer put files
// and sprites into a fresh engine, and the macros below assemble the mode file from string pieces.
// One test loads a good file, a table of broken ones checks the error text, and the last test
// looks base monsters up in a table built in code. MonsterContent::Register must run before a
// Load, as it is what the loading tests set up first.
void AddText(Engine& e, const std::string& path, const std::string& text) {
    AssetCatalogue::Of(e).AddFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The test skeleton with its image regions, as the atlases would register them.
void AddDancer(Engine& e) {
    // Uses the registry the engine already has and adds one only if there is none.
    auto& sprites = e.GetSubsystem<SpriteRegistry>() ? *e.GetSubsystem<SpriteRegistry>()
                                                     : e.AddSubsystem(std::make_unique<SpriteRegistry>());
    for (const char* region : {"body", "head", "hat_plain", "arm", "head_red", "hat_red", "hat_blue"}) {
        Sprite s;
        s.name = region;
        sprites.Add(s);
    }
    // The path must stay the one SKELETONS names, or both part skeletons fail to resolve.
    AddText(e, "skeletons/dancer.json", test::kDancerJson);
}

// Works by joining adjacent string literals, so each argument must itself be a literal.
// STEP("Tail", "T", "") gives partDataMain with idPart and partName "Tail", itemPrefab "T" and an
// empty partsDataDecor. Several choices go in as one argument with "," literals between them.
#define STEP(type, prefab, choices)                                                                    \
    R"({"partDataMain": {"idPart": ")" type R"(", "partName": ")" type R"("}, "itemPrefab": ")" prefab \
    R"(", "partsDataDecor": [)" choices "]}"
#define CHOICE(type, name) R"({"idPart": ")" type R"(", "partName": ")" name R"(", "isActiveAds": false})"
// A member without the outer braces, which the caller adds. It covers Body and Eyes only; a Mouth
// step next to it lacks its skeleton, and the StepWithoutSkeleton case rests on that.
#define SKELETONS R"("partSkeletons": {"Body": "skeletons/dancer.json", "Eyes": "skeletons/dancer.json"})"

TEST(MonsterContentTest, StepsChoicesAndSharedSkeletonsLoad) {
    StandardEngine engine;
    MonsterContent::Register(engine);
    AddDancer(engine);
    // The Eyes choice is written out by hand because CHOICE can give neither a numeric idPart, nor
    // an icon, nor isActiveAds true. The Music step has no entry in SKELETONS and the file must
    // still load: a beat needs no skeleton.
    AddText(
        engine, MonsterContent::kModePath,
        R"({"dataParts": [)" STEP("Body", "MonsterItem_Body", CHOICE("Body", "zeta")) ","  //
        STEP(
            "Eyes", "MonsterItem_Eyes",
            R"({"idPart": 1, "partName": "alpha", "iconOn": "eyes_on", "isActiveAds": true})") "," STEP("Music",
                                                                                                        "MonsterItem_Music",
                                                                                                        CHOICE(
                                                                                                            "Music",
                                                                                                            "Dance")) "], " SKELETONS
                                                                                                                      "}");
    LogCapture log;
    auto* mode = AssetCatalogue::Of(engine).Load<DataModeMixMonsters>(MonsterContent::kModePath);
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list after a good load.
    ASSERT_NE(mode, nullptr) << log.Errors().front();
    ASSERT_EQ(mode->dataParts.size(), 3u);
    EXPECT_EQ(mode->dataParts[0].itemPrefab, "MonsterItem_Body");
    const PartElementData& eyes = mode->dataParts[1].partsDataDecor.at(0);
    EXPECT_EQ(eyes.idPart, ObjectState::Eyes) << "a part type by number";
    EXPECT_EQ(eyes.partName, "alpha");
    EXPECT_EQ(eyes.iconOn, "eyes_on");
    EXPECT_TRUE(eyes.isActiveAds);
    // The other value of the flag, so a loader that set it for every choice would fail here.
    EXPECT_FALSE(mode->dataParts[0].partsDataDecor.at(0).isActiveAds);
    ASSERT_EQ(mode->partSkeletons.size(), 2u);
    EXPECT_EQ(mode->partSkeletons.at(ObjectState::Body), mode->partSkeletons.at(ObjectState::Eyes))
        << "one file, one shared skeleton";
    EXPECT_NE(mode->partSkeletons.at(ObjectState::Body)->FindSkin("zeta"), nullptr);
}

struct BrokenCase {
    const char* name;
    const char* path;
    const char* json;
    const char* field;  // named in the error
};

// Each instance gets an engine of its own, so no asset or error carries over from one broken file
// to the next.
class BrokenMonsterContentTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenMonsterContentTest, FailsWithTheAssetAndTheFieldNamed) {
    StandardEngine engine;
    MonsterContent::Register(engine);
    AddDancer(engine);
    AddText(engine, GetParam().path, GetParam().json);
    LogCapture log;
    // The two files load as different types, so the path decides which Load to call.
    const bool bases = std::string(GetParam().path) == MonsterContent::kBasesPath;
    if (bases) EXPECT_EQ(AssetCatalogue::Of(engine).Load<DataInfoBaseMonsters>(GetParam().path), nullptr);
    else EXPECT_EQ(AssetCatalogue::Of(engine).Load<DataModeMixMonsters>(GetParam().path), nullptr);
    // Exactly one: loading must stop at the first fault and report it once. The ASSERT also guards
    // the [0] below.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(GetParam().path), std::string::npos) << log.Errors()[0];
    // A substring search, so field may be the start of a longer message: "partSkeletons.Body"
    // passes whatever reason follows it.
    EXPECT_NE(log.Errors()[0].find(GetParam().field), std::string::npos) << log.Errors()[0];
}

// Field paths count from 0, so in TwoStepsOfOneType the second Body step is reported as
// dataParts[1]. Where an entry carries a reason, such as ": missing" or ": empty", the reason is
// checked too. NoItemTemplate spells its step out because STEP always writes an itemPrefab. A new
// case should break one thing only, as the test accepts a single error, and its name must be
// unique and made of letters and digits for gtest.
INSTANTIATE_TEST_SUITE_P(
    Monsters, BrokenMonsterContentTest,
    ::testing::Values(
        BrokenCase{"UnknownType", MonsterContent::kModePath,
                   R"({"dataParts": [)" STEP("Tail", "T", "") "], " SKELETONS "}", "dataParts[0].partDataMain.idPart"},
        BrokenCase{"CompletedIsNoType", MonsterContent::kModePath,
                   R"({"dataParts": [)" STEP("Body", "B", CHOICE("Completed", "x")) "], " SKELETONS "}",
                   "dataParts[0].partsDataDecor[0].idPart"},
        BrokenCase{"TwoStepsOfOneType", MonsterContent::kModePath,
                   R"({"dataParts": [)" STEP("Body", "B", "") "," STEP("Body", "B", "") "], " SKELETONS "}",
                   "dataParts[1].partDataMain.idPart: a second step of type Body"},
        BrokenCase{"EmptyChoiceName", MonsterContent::kModePath,
                   R"({"dataParts": [)" STEP("Body", "B", CHOICE("Body", "")) "], " SKELETONS "}",
                   "dataParts[0].partsDataDecor[0].partName: empty"},
        BrokenCase{
            "NoItemTemplate", MonsterContent::kModePath,
            R"({"dataParts": [{"partDataMain": {"idPart": "Body", "partName": "Body"}, "partsDataDecor": []}], )" SKELETONS
            "}",
            "dataParts[0].itemPrefab: missing"},
        BrokenCase{"MissingSkeletonFile", MonsterContent::kModePath,
                   R"({"dataParts": [], "partSkeletons": {"Body": "skeletons/none.json"}})", "partSkeletons.Body"},
        BrokenCase{"StepWithoutSkeleton", MonsterContent::kModePath,
                   R"({"dataParts": [)" STEP("Mouth", "M", "") "], " SKELETONS "}", "partSkeletons.Mouth: missing"},
        BrokenCase{"MusicWearsNothing", MonsterContent::kModePath,
                   R"({"dataParts": [], "partSkeletons": {"Music": "skeletons/dancer.json"}})", "partSkeletons.Music"},
        BrokenCase{"AdsFlagNotBool", MonsterContent::kModePath,
                   R"({"dataParts": [)" STEP("Body", "B",
                                             R"({"idPart": "Body", "partName": "x", "isActiveAds": 1})") "], " SKELETONS
                                                                                                         "}",
                   "dataParts[0].partsDataDecor[0].isActiveAds"},
        BrokenCase{"BaseWithoutName", MonsterContent::kBasesPath, R"({"dataAnimInfos": [{"dataParts": []}]})",
                   "dataAnimInfos[0].animName: missing"},
        BrokenCase{"BasePartWithoutSkin", MonsterContent::kBasesPath,
                   R"({"dataAnimInfos": [{"animName": "a", "dataParts": [{"partType": "Eyes"}]}]})",
                   "dataAnimInfos[0].dataParts[0].skinName"},
        BrokenCase{"NotJson", MonsterContent::kBasesPath, "{", "not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MonsterContentTest, BaseMonsterLookupTakesTheFirstEntryByExactName) {
    StandardEngine engine;
    auto& data = engine.CreateObject({.name = "Data"}).AddComponent<DataController>();
    // Two entries share the name "blob" and differ in skin, so the skin found tells which was
    // taken: blob_1 means the first.
    DataInfoBaseMonsters table{
        {{"blob", {{ObjectState::Body, "blob_1", ""}}}, {"blob", {{ObjectState::Body, "blob_2", ""}}}, {"spike", {}}}};
    LogCapture log;
    // Without a table the lookup must return null and log the name as not found, just as for an
    // unknown name.
    EXPECT_EQ(data.OnGetDataInfoBaseMonsters("blob"), nullptr) << "no table set yet";
    data.dataInfoBaseMonsters = &table;
    const DataAnimInfo* blob = data.OnGetDataInfoBaseMonsters("blob");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->dataParts.at(0).skinName, "blob_1");
    EXPECT_EQ(data.OnGetDataInfoBaseMonsters("Blob"), nullptr) << "ordinal comparison";
    // Two errors in call order: the lookup before the table was set and the one for "Blob". The
    // successful lookup between them must log nothing.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Not found anim :blob", "Not found anim :Blob"}));
}

}  // namespace

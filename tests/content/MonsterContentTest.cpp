// The shipped Mix Monsters content as the game reads it: the tables load through
// MonsterContent with every skeleton, the counts the mode needs, every beat clip one 5 s loop,
// one beat without an alternate clip, and the authoring check (CheckSkinController) silent
// over it; plus the check's own rule on a small skeleton.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonLoader.h"
#include "engine/setup/Subsystems.h"
#include "game/monster_mixer/CheckSkinController.h"
#include "game/monsters/DataInfoBaseMonsters.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/monsters/MonsterContent.h"
#include "game/stage_core/StageContent.h"

namespace {

using namespace grooble;

// Checks monster content at two levels. The ShippedMonsters tests load the generated tables into a
// real engine and follow their names across steps, base monsters, skeletons and clips. Their
// fixture picks the directory, sets the catalogue's root, registers the content, loads the atlases
// and then the tables, and a directory without the mode table skips them. The CheckSkin tests need
// no generated files: they parse small skeletons from text, fill the component's fields by hand
// and compare the lines it logs.
std::string AssetsDir() {
    // The environment variable wins over the built-in directory, and an empty one counts as unset.
    const char* env = std::getenv("GROOBLE_ASSETS_DIR");
    const std::string dir = env && *env ? env : GROOBLE_ASSETS_DIR;
    // The test is for the mode table, not just the directory, so a directory without generated
    // monsters also gives the empty string that SetUp turns into a skip.
    return std::filesystem::exists(dir + "/" + MonsterContent::kModePath) ? dir : std::string();
}

class ShippedMonsters : public testing::Test {
protected:
    void SetUp() override {
        dir_ = AssetsDir();
        if (dir_.empty()) GTEST_SKIP() << "no generated monster content";
        // The table paths are relative to this root, so it is set before anything is loaded.
        AssetCatalogue::Of(engine_).SetRoot(dir_);
        MonsterContent::Register(engine_);
        // Only the monster atlases: the skeletons name their sprites, nothing else is needed.
        ASSERT_TRUE(StageContent::EnsureAtlases(engine_, [](const std::string& p) {
            // rfind with position 0 can match at the start alone, which makes this a prefix test.
            return p.rfind("atlases/monsters_", 0) == 0;
        })) << Errors();
        mode_ = AssetCatalogue::Of(engine_).Load<DataModeMixMonsters>(MonsterContent::kModePath);
        bases_ = AssetCatalogue::Of(engine_).Load<DataInfoBaseMonsters>(MonsterContent::kBasesPath);
        // A fatal failure in SetUp keeps the test body from running, so the tests use mode_ and
        // bases_ without checking for null.
        ASSERT_NE(mode_, nullptr) << Errors();
        ASSERT_NE(bases_, nullptr) << Errors();
    }
    std::string Errors() const { return log_.Errors().empty() ? "" : log_.Errors().back(); }
    const DataPartCharacter& StepOf(ObjectState type) const {
        for (const auto& s : mode_->dataParts)
            if (s.partDataMain.idPart == type) return s;
        // A missing step ends the test with a readable message; there is no step to return a
        // reference to.
        throw std::runtime_error(std::string("no step ") + EnumName(type));
    }

    // Declared before engine_, so it is constructed first and destroyed last, and is in place for
    // the engine's whole life.
    LogCapture log_;
    StandardEngine engine_;
    std::string dir_;
    DataModeMixMonsters* mode_ = nullptr;
    DataInfoBaseMonsters* bases_ = nullptr;
};

TEST_F(ShippedMonsters, StepsChoicesBasesAndBeatsAreEnough) {
    // Fatal, because back() on the next line needs a step to exist.
    ASSERT_GE(mode_->dataParts.size(), 6u);
    EXPECT_EQ(mode_->dataParts.back().partDataMain.idPart, ObjectState::Music);
    std::set<ObjectState> types;
    for (const DataPartCharacter& step : mode_->dataParts) {
        const ObjectState type = step.partDataMain.idPart;
        SCOPED_TRACE(EnumName(type));
        // insert reports false for a type already seen, so two steps of one type fail here.
        EXPECT_TRUE(types.insert(type).second);
        EXPECT_FALSE(step.partDataMain.partName.empty()) << "marker label";
        EXPECT_EQ(step.itemPrefab, std::string("MonsterItem_") + EnumName(type));
        // Body needs at least 6 choices, the other types at least 8.
        EXPECT_GE(step.partsDataDecor.size(), type == ObjectState::Body ? 6u : 8u);
        int locked = 0;
        for (const PartElementData& c : step.partsDataDecor) {
            EXPECT_EQ(c.idPart, type) << c.partName;
            // The flag adds 0 or 1; a step must end with one to three choices marked isActiveAds.
            locked += c.isActiveAds;
        }
        EXPECT_GE(locked, 1);
        EXPECT_LE(locked, 3);
        if (type != ObjectState::Music) {
            // Fatal, since at() below would throw for a type without a skeleton. Music is left out
            // because its choices are beats, not skins.
            ASSERT_TRUE(mode_->partSkeletons.count(type));
            for (const PartElementData& c : step.partsDataDecor)
                EXPECT_NE(mode_->partSkeletons.at(type)->FindSkin(c.partName), nullptr) << c.partName;
        }
    }
    // Every Body choice is a base monster whose look exists skin by skin.
    const DataPartCharacter& body = StepOf(ObjectState::Body);
    EXPECT_GE(bases_->dataAnimInfos.size(), 6u);
    for (const PartElementData& c : body.partsDataDecor) {
        const auto it = std::find_if(bases_->dataAnimInfos.begin(), bases_->dataAnimInfos.end(),
                                     [&](const DataAnimInfo& i) { return i.animName == c.partName; });
        // Stops before the end iterator would be dereferenced.
        ASSERT_NE(it, bases_->dataAnimInfos.end()) << c.partName;
        EXPECT_GE(it->dataParts.size(), 4u) << c.partName;
        for (const PartInfo& p : it->dataParts) {
            ASSERT_TRUE(mode_->partSkeletons.count(p.partType)) << c.partName;
            EXPECT_NE(mode_->partSkeletons.at(p.partType)->FindSkin(p.skinName), nullptr)
                << c.partName << " " << p.skinName;
        }
    }
    EXPECT_GE(StepOf(ObjectState::Music).partsDataDecor.size(), 8u);
}

TEST_F(ShippedMonsters, EveryBeatDancesOnEveryPartAndLoopsForFiveSeconds) {
    int withoutAlternate = 0;
    for (const PartElementData& beat : StepOf(ObjectState::Music).partsDataDecor) {
        SCOPED_TRACE(beat.partName);
        for (const auto& [type, skeleton] : mode_->partSkeletons) {
            // The "2" animation is required on each part even for a beat without an alternate
            // clip.
            for (const std::string& anim : {beat.partName, beat.partName + "2", std::string("Idle")}) {
                const auto* a = skeleton->FindAnimation(anim);
                ASSERT_NE(a, nullptr) << EnumName(type) << " " << anim;
                EXPECT_FLOAT_EQ(a->duration, 5.0f) << EnumName(type) << " " << anim;
            }
        }
        std::string error;
        const auto* clip = AssetCatalogue::Of(engine_).TryLoad<audio::AudioClip>("Beats/" + beat.partName, error);
        ASSERT_NE(clip, nullptr) << error;
        // 240000 frames in 5 s means 48000 frames a second. The exact count matters: a clip one
        // frame off would not be the same loop length as the others.
        EXPECT_EQ(clip->frames(), 240000);
        // A missing alternate is allowed and counted; one that exists has to load and last as long
        // as the main clip.
        if (AssetCatalogue::Of(engine_).FindFile("Beats/" + beat.partName + "_2", {".ogg"})) {
            const auto* alt =
                AssetCatalogue::Of(engine_).TryLoad<audio::AudioClip>("Beats/" + beat.partName + "_2", error);
            ASSERT_NE(alt, nullptr) << error;
            EXPECT_EQ(alt->frames(), 240000);
        } else {
            ++withoutAlternate;
        }
    }
    EXPECT_GE(withoutAlternate, 1) << "the fallback to the main clip is never exercised";
}

TEST_F(ShippedMonsters, CheckSkinFindsNoSkinWithoutItsChoice) {
    auto& owner = engine_.CreateObject({.name = "CheckSkin"});
    auto& check = owner.AddComponent<CheckSkinController>();
    check.dataModeMixMonsters = mode_;
    for (const DataPartCharacter& step : mode_->dataParts) {
        auto it = mode_->partSkeletons.find(step.partDataMain.idPart);
        // The skeletons are paired with the steps by index, so a step without one gets a null
        // instead of being left out.
        check.skeletonDataAssets.push_back(it == mode_->partSkeletons.end() ? nullptr : it->second);
    }
    // Created after the content has loaded, so that the lines read below are those of the check.
    LogCapture lines;
    check.CheckSkin();
    // Other info lines are allowed; just those starting with "Miss skin: " fail the test.
    for (const std::string& l : lines.Infos()) EXPECT_EQ(l.rfind("Miss skin: ", 0), std::string::npos) << l;
}

TEST(CheckSkin, LogsOnlyTheSkinWithoutAChoice) {
    const auto sk = SkeletonLoader::Parse(R"({"skeleton": {"name": "t"}, "bones": [{"name": "root"}],
        "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
        "skins": [{"name": "Alpha", "attachments": {}}, {"name": "Beta", "attachments": {}},
                  {"name": "Gamma", "attachments": {}}], "animations": []})",
                                          "three_skins");
    ASSERT_TRUE(sk) << sk.error;
    DataModeMixMonsters mode;
    DataPartCharacter step;
    // The label differs from the type's name, so the expected line shows which of the two is
    // printed.
    step.partDataMain = {ObjectState::Eyes, "Peepers", "", "", false};
    // Two of the three skins have a choice; a choice without a skin ("Delta") says nothing.
    step.partsDataDecor = {{ObjectState::Eyes, "Gamma", "", "", false},
                           {ObjectState::Eyes, "Alpha", "", "", false},
                           {ObjectState::Eyes, "Delta", "", "", false}};
    mode.dataParts = {step};
    StandardEngine engine;
    auto& check = engine.CreateObject({.name = "CheckSkin"}).AddComponent<CheckSkinController>();
    // The component holds a bare pointer. mode is declared before engine and so outlives it.
    check.dataModeMixMonsters = &mode;
    check.skeletonDataAssets = {sk.data};
    LogCapture lines;
    check.CheckSkin();
    // Compares the full list, so one extra info line of any kind fails the test.
    EXPECT_EQ(lines.Infos(), std::vector<std::string>{"Miss skin: Beta on part Peepers"});
}

// The choice "beta" doesn't cover the skin "Beta", so that skin is reported. The null in first
// place belongs to the Music step and must not shift the Hair step onto the wrong skeleton.
TEST(CheckSkin, CaseMattersAndAStepWithoutSkeletonIsSkipped) {
    const auto sk = SkeletonLoader::Parse(R"({"skeleton": {"name": "t"}, "bones": [{"name": "root"}],
        "slots": [], "skins": [{"name": "Beta", "attachments": {}}], "animations": []})",
                                          "one_skin");
    ASSERT_TRUE(sk) << sk.error;
    DataModeMixMonsters mode;
    mode.dataParts.resize(2);
    mode.dataParts[0].partDataMain = {ObjectState::Music, "Beat", "", "", false};
    mode.dataParts[1].partDataMain = {ObjectState::Hair, "Hair", "", "", false};
    mode.dataParts[1].partsDataDecor = {{ObjectState::Hair, "beta", "", "", false}};
    StandardEngine engine;
    auto& check = engine.CreateObject({.name = "CheckSkin"}).AddComponent<CheckSkinController>();
    check.dataModeMixMonsters = &mode;
    check.skeletonDataAssets = {nullptr, sk.data};
    LogCapture lines;
    check.CheckSkin();
    EXPECT_EQ(lines.Infos(), std::vector<std::string>{"Miss skin: Beta on part Hair"});
}

}  // namespace

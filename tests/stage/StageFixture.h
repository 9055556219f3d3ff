// A headless engine with the stage screen built on a 1920 x 1080 canvas, small in-memory levels
// with synthetic clips (an impulse on each loop's first frame), taps and drags fed through the
// event system, and the mix rendered frame by frame so tests read the real output.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/VibrateController.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/StageScreenBuilder.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage_core/DataController.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage/SoundGameplayItem.h"
#include "tests/common/GameDriver.h"

namespace stage_testing {

using namespace grooble;

using grooble_testing::kFrame;
inline constexpr int64_t kRate = 48000;

using grooble_testing::Impulse;

class StageFixture : public grooble_testing::GameDriver {
protected:
    explicit StageFixture(std::unique_ptr<IPrefsBackend> prefs = nullptr) : GameDriver(engine) {
        if (prefs) PlayerPrefs::Install(engine, std::move(prefs));
        audio = &AudioEngine::Of(engine);
        audio->SetOfflineFollowsGameTime(false);  // the fixture renders, keeping every frame
        EventSystem::Of(engine);
        engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
        canvas = &BuildRootCanvas(engine, "Canvas", 0);  // the game's: 1920 x 1080, match 0.5
        canvas->GetComponent<Canvas>()->ApplyScreenLayout();
        stage = &BuildStageScreen(engine, *canvas);
        manager = stage->musicGameplayManager.Get();
        data = engine.FindObjectOfType<DataController>();
    }

    // A level of `count` characters "c0".."c<n>", each with two variations whose impulses are
    // distinct: character k, variation v has amplitude (k + 1) / 64 + v / 512.
    LevelAsset* MakeLevel(const std::string& mode, int count, float loopSeconds = 1.0f, bool form2 = false) {
        LevelAsset* level = levels.emplace_back(std::make_unique<LevelAsset>()).get();
        level->modeId = mode;
        level->timeReset = loopSeconds;
        level->isUsingForm2 = form2;
        level->itemSound = engine.FindTemplate(kSlotTemplate);
        const auto frames = int64_t(loopSeconds * kRate);
        for (int k = 0; k < count; ++k) {
            GroobleLevelItem& item = level->AddItem();
            item.id = mode + "_c" + std::to_string(k);
            for (int v = 0; v < 2; ++v)
                item.animSoundConfig[size_t(v)].sound =
                    Impulse(item.id + "_Sound_" + std::to_string(v + 1), frames, Amp(k, v));
        }
        return level;
    }
    static float Amp(int k, int v) { return float(k + 1) / 64.0f + float(v) / 512.0f; }

    // Opens the level and waits until every slot has appeared.
    void Open(const LevelAsset& level) {
        data->selectMode = level.modeId;
        stage->OnLoadGamePlay(&level);
        Run(0.2 * 8 + 0.1);
    }

    LevelItem& Entry(int index) { return *stage->Items().at(size_t(index)); }
    GameObject& Icon(int index) { return Entry(index).iconOn->gameObject(); }
    SoundGameplayItem& Slot(int index) { return *manager->Slots().at(size_t(index)); }
    CharacterItemController* Performer(int slot) { return Slot(slot).CurrentCharacterItemController(); }
    // The mixer frame at which the loop clock's current period started.
    int64_t Frames(double seconds) const { return int64_t(seconds * kRate + 0.5); }

    // Content outlives the engine, as the catalogue's does in the game.
    std::vector<std::unique_ptr<LevelAsset>> levels;
    StandardEngine engine{{}, grooble_testing::DryMixSubsystems()};
    LoadLevelController* stage = nullptr;
    MusicGameplayManager* manager = nullptr;
    DataController* data = nullptr;
};

}  // namespace stage_testing

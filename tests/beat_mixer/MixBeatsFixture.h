// A headless engine with the Mix Beats view built on a 1920 x 1080 canvas beside the player
// bar and a home menu, a tiny in-memory monster content (one part skeleton per worn type with
// the beat animations "B", "B2", "C", "C2" and "Idle"), short synthetic beat clips (an impulse
// on each loop's first frame; beat C has no "_2" alternate), saved monsters written straight
// into the saved record, taps and drags fed through the event system, and the mix rendered
// frame by frame so tests read the real output.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/skeleton/SkeletonLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/setup/Subsystems.h"
#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/beat_mixer/ItemCharacterMix.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/foundation/GameDataController.h"
#include "game/foundation/SoundController.h"
#include "game/foundation/VibrateController.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/menus/MenuGameController.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/monsters/MonsterContent.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/MixBeatsBuilder.h"
#include "game/scenes/MusicBarBuilder.h"
#include "game/stage_core/MenuTapGameController.h"
#include "tests/common/GameDriver.h"

namespace beats_testing {

using namespace grooble;

using grooble_testing::kFrame;
inline constexpr int64_t kRate = 48000;
inline constexpr int64_t kLoopFrames = 5 * kRate;  // the mode's 5 s loop

inline constexpr const char* kPartJson = R"({
  "skeleton": {"name": "part"},
  "bones": [{"name": "root"}, {"name": "wobble", "parent": "root", "y": 10}],
  "slots": [{"name": "look", "bone": "wobble", "attachment": "look"}],
  "skins": [
    {"name": "plain", "attachments": {"look": {"look": {"region": "plain", "width": 40, "height": 40}}}},
    {"name": "spots", "attachments": {"look": {"look": {"region": "spots", "width": 40, "height": 40}}}}
  ],
  "animations": [
    {"name": "Idle", "duration": 1, "bones": {"wobble": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 5}]}}},
    {"name": "B", "duration": 5, "bones": {"wobble": {"rotate": [{"time": 0, "value": 0}, {"time": 5, "value": 30}]}}},
    {"name": "B2", "duration": 5, "bones": {"wobble": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 5, "x": 9, "y": 0}]}}},
    {"name": "C", "duration": 5},
    {"name": "C2", "duration": 5}
  ]
})";

using grooble_testing::Impulse;

class MixBeatsFixture : public grooble_testing::GameDriver {
protected:
    // Impulse heights of the clips, distinct so a sum names who sounded.
    static constexpr float kAmpB = 1.0f / 16, kAmpB2 = 1.0f / 32, kAmpC = 1.0f / 64;

    MixBeatsFixture() : GameDriver(engine) {
        // Only the fixture's own content: no click sounds or menu music from a generated build.
        AssetCatalogue::Of(engine).SetRoot("/nonexistent/grooble-beats-fixture");
        audio = &AudioEngine::Of(engine);
        audio->SetOfflineFollowsGameTime(false);  // the fixture renders, keeping every frame
        EventSystem::Of(engine);
        auto rec = std::make_unique<RecordingAnalytics>();
        analytics = rec.get();
        Services::Of(engine).SetAnalytics(std::move(rec));
        engine.CreateObject({.name = "Vibrate"}).AddComponent<VibrateController>();
        engine.CreateObject({.name = "Sound"}).AddComponent<SoundController>();
        data = &engine.CreateObject({.name = "GameData"}).AddComponent<GameDataController>();
        AddContent();
        canvas = &BuildRootCanvas(engine, "Canvas", 0);  // the game's: 1920 x 1080, match 0.5
        canvas->GetComponent<Canvas>()->ApplyScreenLayout();
        bar = &BuildMusicPlayerBar(engine, *canvas);
        mode = &BuildMixBeatsView(engine, *canvas);
        manager = mode->modeMixBeatsController.Get();
        menu =
            &engine.CreateObject({.name = "Home", .parent = canvas, .rect = true}).AddComponent<MenuGameController>();
        menu->modeMixBeats = mode;
        Run(kFrame);
    }

    void AddContent() {
        AssetCatalogue& catalogue = AssetCatalogue::Of(engine);
        SkeletonLoadResult part = SkeletonLoader::Parse(kPartJson, "part.json");
        EXPECT_TRUE(part) << part.error;
        auto content = std::make_unique<DataModeMixMonsters>();
        content->partSkeletons[ObjectState::Body] = part.data;
        content->partSkeletons[ObjectState::Head] = part.data;
        // The steps as the picker lists them; a head in spots is behind an ad.
        auto step = [&](ObjectState type, std::vector<std::pair<std::string, bool>> choices) {
            DataPartCharacter& s = content->dataParts.emplace_back();
            s.partDataMain.idPart = type;
            for (auto& [name, ads] : choices) s.partsDataDecor.push_back({type, name, "", "", ads});
        };
        step(ObjectState::Body, {{"plain", false}, {"spots", false}});
        step(ObjectState::Head, {{"plain", false}, {"spots", true}});
        step(ObjectState::Music, {{"B", false}, {"C", false}});
        catalogue.Add<DataModeMixMonsters>(MonsterContent::kModePath, std::move(content));
        catalogue.Add<audio::AudioClip>("Beats/B",
                                        std::make_unique<audio::AudioClip>(Impulse("Beats/B", kLoopFrames, kAmpB)));
        catalogue.Add<audio::AudioClip>("Beats/B_2",
                                        std::make_unique<audio::AudioClip>(Impulse("Beats/B_2", kLoopFrames, kAmpB2)));
        catalogue.Add<audio::AudioClip>("Beats/C",
                                        std::make_unique<audio::AudioClip>(Impulse("Beats/C", kLoopFrames, kAmpC)));
    }

    // A saved monster with the given id and beat, dressed in "spots" on both parts (or `head`).
    void Save(int32_t id, const std::string& beat, const std::string& head = "spots") {
        CharactersMixInfo m;
        m.id = id;
        m.soundID = beat;
        m.partsCharacters[ObjectState::Body] = {ObjectState::Body, "spots", 0, 0, 0};
        m.partsCharacters[ObjectState::Head] = {ObjectState::Head, head, 0, 1.5f, 0};
        data->MixCharacterLocalDataSave()->OnGetCharacterMix().push_back(m);
    }

    // Opens the mode the way the home menu does and waits until every slot has appeared.
    void Open() {
        menu->OnClickMixBeatsHandler();
        Run(0.2 * 4 + 0.1);
    }

    ItemCharacterMix& Entry(int index) { return *mode->lstItems.at(size_t(index)); }
    GameObject& Icon(int index) { return Entry(index).iconDrag->gameObject(); }
    SoundMixItem& Slot(int index) { return *manager->Slots().at(size_t(index)); }
    CharacterMixController* Performer(int slot) { return Slot(slot).CurrentCharacterItemController(); }
    // An impulse of `amp` from the monster in `slot`, as the left side hears it: spread by slot.
    float Left(float amp, int slot) const {
        const int slots = int(manager->transformsSoundGamePlay.size());
        return amp * audio::PanGains(StagePerformerCore::SpreadPan(slot, slots)).left;
    }
    TimeCondition& Clock() { return *manager->timeConditionReset; }
    // The animation every part of `p` runs on track 0 ("" when a part has none); "mixed" when they differ.
    static std::string Dance(CharacterMixController* p) {
        std::string name = "?";
        for (auto& part : p->parts) {
            auto* state = part->skeletonGraphic->animationState();
            const TrackEntry* t = state ? state->GetCurrent(0) : nullptr;
            const std::string n = t ? t->animation().name : "";
            if (name == "?") name = n;
            else if (name != n) return "mixed";
        }
        return name;
    }
    static double DanceTime(CharacterMixController* p) {
        auto* state = p->parts.at(0)->skeletonGraphic->animationState();
        const TrackEntry* t = state ? state->GetCurrent(0) : nullptr;
        return t ? t->trackTime() : -1;
    }
    size_t ResetEvents() const {
        size_t n = 0;
        for (const AnalyticsEvent& e : analytics->events) n += e.name == "click_reset";
        return n;
    }

    StandardEngine engine{{}, grooble_testing::DryMixSubsystems()};
    RecordingAnalytics* analytics = nullptr;
    GameDataController* data = nullptr;
    MenuTapGameController* bar = nullptr;
    GamePlayModeMixBeats* mode = nullptr;
    CharactersModeMixBeatsController* manager = nullptr;
    MenuGameController* menu = nullptr;
};

}  // namespace beats_testing

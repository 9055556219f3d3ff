// A headless engine with the Mix Monsters view built on a 1920 x 1080 canvas over a "Menu"
// object, the services it reaches (sound, haptics, saved record, catalogue holder, popups, ads,
// analytics, camera, object pool) and a small in-memory monster content: tiny part skeletons
// with one skin per choice and one animation per beat, and silent beat clips. The step order is
// a parameter, so a test can start on any part type. Taps and drags go through the event system.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/services/AdMediation.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/skeleton/SkeletonLoader.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/GameDataController.h"
#include "game/foundation/SoundController.h"
#include "game/foundation/VibrateController.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/monsters/DataInfoBaseMonsters.h"
#include "game/monster_mixer/GamePlayModeMixMonsters.h"
#include "game/monsters/MonsterContent.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/MixMonstersBuilder.h"
#include "game/scenes/PopupTemplates.h"
#include "game/services/MaxAdsManager.h"
#include "game/stage_core/DataController.h"
#include "game/ui/CameraGamePlay.h"
#include "game/ui/PopupUI.h"
#include "tests/common/GameDriver.h"

namespace mixer_testing {

using namespace grooble;

using grooble_testing::kFrame;

// Builds the test content out of one table, ChoicesOf: Element turns its names into picker entries
// and PartSkeletonJson turns them into skins, so a name picked in a test matches a skin of that
// part. The MixerFixture constructor installs the services first, then the content, then the
// objects and views that use them, and ends by reporting a loaded ad. Tests go through Open, Pick
// and Next and read the outcome through BuildingView, PartOf and Saved. The pointers it keeps are
// raw and own nothing.
inline PartElementData Element(ObjectState t, std::string name, bool ads = false) {
    PartElementData e;
    e.idPart = t;
    e.partName = std::move(name);
    e.isActiveAds = ads;
    return e;
}

// Choices per part type, in picker order. "EyesLock" is ad-locked.
inline std::vector<std::string> ChoicesOf(ObjectState t) {
    switch (t) {
        case ObjectState::Body: return {"Blob", "Fuzzy", "Spike"};
        case ObjectState::Eyes: return {"EyesA", "EyesB", "EyesC", "EyesLock"};
        case ObjectState::Mouth: return {"MouthA", "MouthB"};
        case ObjectState::Acc: return {"AccA", "AccB"};
        case ObjectState::Music: return {"beatA", "beatB"};
        // A step of any other type would get no items. Callers that index the result, such as
        // ChoicesOf(type)[0], need one of the five types above.
        default: return {};
    }
}

// A one-slot skeleton whose skins are the choices of `type` and whose animations are the beats
// (with their "2" alternates) and "Idle".
inline std::string PartSkeletonJson(ObjectState type) {
    std::string skins;
    for (const std::string& c : ChoicesOf(type)) {
        // Commas go between entries only, as JSON allows none after the last.
        if (!skins.empty()) skins += ",";
        // Every skin fills the same slot and attachment, "part", and differs only in its region,
        // which carries the choice's name. For Body the skins are Blob, Fuzzy and Spike, each 40 x
        // 40.
        skins += R"({"name":")" + c + R"(","attachments":{"part":{"part":{"region":")" + c +
                 R"(","width":40,"height":40}}}})";
    }
    std::string anims;
    for (const char* a : {"beatA", "beatB", "beatA2", "beatB2", "Idle"}) {
        if (!anims.empty()) anims += ",";
        // The root turns from 0 to 10 and back to 0 within one second, so a repeat starts from the
        // pose the last one ended in.
        anims +=
            R"({"name":")" + std::string(a) +
            R"(","duration":1,"bones":{"root":{"rotate":[{"time":0,"value":0},{"time":0.5,"value":10},{"time":1,"value":0}]}}})";
    }
    return R"({"skeleton":{"name":")" + std::string(EnumName(type)) +
           R"("},"bones":[{"name":"root"}],)"
           R"("slots":[{"name":"part","bone":"root","attachment":"part"}],"skins":[)" +
           skins + R"(],"animations":[)" + anims + "]}";
}

class MixerFixture : public grooble_testing::GameDriver {
protected:
    // By default all five types in game order, with an empty in-memory record. A test that needs
    // an earlier record passes its own backend in prefs; null gets a fresh one. With lateContent
    // the content group is announced as still expected, after AddContent has run.
    explicit MixerFixture(std::vector<ObjectState> steps = {ObjectState::Body, ObjectState::Eyes, ObjectState::Mouth,
                                                            ObjectState::Acc, ObjectState::Music},
                          std::unique_ptr<IPrefsBackend> prefs = nullptr, bool lateContent = false)
        : GameDriver(engine, 8) {
        if (!prefs) prefs = std::make_unique<MemoryPrefsBackend>();
        // Goes in before the game objects below are created, so any of them that reads prefs gets
        // this backend.
        PlayerPrefs::Install(engine, std::move(prefs));
        EventSystem::Of(engine);
        auto rec = std::make_unique<RecordingAnalytics>();
        // Taken before the move, which leaves rec empty. Services owns the object from then on,
        // and the fixture only looks at what was recorded. The ad client below is handled the same
        // way.
        analytics = rec.get();
        Services::Of(engine).SetAnalytics(std::move(rec));
        auto client = std::make_unique<RecordingAdMediation>();
        ads = client.get();
        Services::Of(engine).SetAdMediation(std::move(client));
        AddContent(steps);
        // On the web the monster content is a group that arrives after the menu.
        if (lateContent) AssetCatalogue::Of(engine).ExpectGroup(MonsterContent::kGroup, {"monsters/mode.json"}, 1000);

        sound = &engine.CreateObject({.name = "SoundController"}).AddComponent<SoundController>();
        engine.CreateObject({.name = "VibrateController"}).AddComponent<VibrateController>();
        records = &engine.CreateObject({.name = "GameDataController"}).AddComponent<GameDataController>();
        data = &engine.CreateObject({.name = "DataController"}).AddComponent<DataController>();
        data->dataInfoBaseMonsters = &bases;
        adsManager = &engine.CreateObject({.name = "MaxAdsManager"}).AddComponent<MaxAdsManager>();
        // The length comes from the constant, so the key still fits if the constant changes.
        adsManager->MaxSdkKey = std::string(MaxAdsManager::kSdkKeyLength, 'k');
        adsManager->idReward = "0123456789abcdef";
        // The client's ready unit has to be the very id the manager uses for rewards, or the two
        // would talk about different ads.
        ads->readyUnit = adsManager->idReward;
        RegisterPopupTemplates(engine);
        GameObject& layer = BuildRootCanvas(engine, "PopupUI", 50);
        popups = &layer.AddComponent<PopupUI>();

        GameObject& cam = engine.CreateObject({.name = "MainCamera"});
        camera = &cam.AddComponent<Camera>();
        camera->orthographicSize = 13;
        cam.transform().SetPosition({0, 4, -10});
        cameraGamePlay = &cam.AddComponent<CameraGamePlay>();
        cameraGamePlay->cameraMain = camera;

        canvas = &BuildRootCanvas(engine, "Canvas", 0);
        canvas->GetComponent<Canvas>()->ApplyScreenLayout();
        menu = &engine.CreateObject({.name = "Menu", .parent = canvas, .rect = true});
        GameObject& wait = BuildRootCanvas(engine, "ContentWait", 60);
        overlay = &wait.AddComponent<ContentWaitOverlay>();
        wait.SetActive(false);
        // Takes the menu and the overlay as arguments, so both are built before it.
        mode = &BuildMixMonstersView(engine, *canvas, menu, overlay);
        Run(0.1);
        // The client reports in order, initialized and then loaded, and frames run before and
        // after each report so that the components can react. A test body therefore starts after
        // both reports; one that needs an earlier ad state has to change it itself.
        ads->FireInitialized();
        Run(0.05);
        ads->FireLoaded();
        Run(0.05);
    }

    // Fills the asset objects directly and registers them under the path the game loads, so no
    // content file is parsed here. The order of steps becomes the order of dataParts, and so the
    // order in which the mixer asks for parts.
    void AddContent(const std::vector<ObjectState>& steps) {
        auto content = std::make_unique<DataModeMixMonsters>();
        for (ObjectState t : steps) {
            DataPartCharacter step;
            step.partDataMain = Element(t, EnumName(t));
            step.itemPrefab = std::string(kMonsterItemPrefix) + EnumName(t);
            // The last argument sets isActiveAds, true for EyesLock alone.
            for (const std::string& c : ChoicesOf(t)) step.partsDataDecor.push_back(Element(t, c, c == "EyesLock"));
            content->dataParts.push_back(std::move(step));
        }
        // All four worn types get a skeleton whatever steps holds, so a view can still show a type
        // that has no step. Music is a sound and has none.
        for (ObjectState t : {ObjectState::Body, ObjectState::Eyes, ObjectState::Mouth, ObjectState::Acc}) {
            SkeletonLoadResult r = SkeletonLoader::Parse(PartSkeletonJson(t), EnumName(t));
            EXPECT_TRUE(r) << r.error;
            content->partSkeletons[t] = r.data;
        }
        // One entry for each Body choice, with the skins that go with it. The eyes and mouths
        // named here are not the first choices: Blob brings EyesB and MouthB, Fuzzy brings EyesC.
        // A test can so tell a looked-up skin from a default one. Spike names a body only, the
        // case with nothing for the other parts.
        bases.dataAnimInfos = {
            {"Blob",
             {{ObjectState::Body, "Blob", ""}, {ObjectState::Eyes, "EyesB", ""}, {ObjectState::Mouth, "MouthB", ""}}},
            {"Fuzzy", {{ObjectState::Body, "Fuzzy", ""}, {ObjectState::Eyes, "EyesC", ""}}},
            {"Spike", {{ObjectState::Body, "Spike", ""}}}};
        AssetCatalogue& catalogue = AssetCatalogue::Of(engine);
        catalogue.Add<DataModeMixMonsters>(MonsterContent::kModePath, std::move(content));
        // Silent clips: the tests read the channels, not the mix.
        for (const char* beat : {"beatA", "beatB"})
            catalogue.Add<AudioClip>(std::string("Beats/") + beat, std::make_unique<AudioClip>(AudioClip::FromSamples(
                                                                       beat, std::vector<float>(9600, 0.f))));
        // Clips are found by name in the tests: the popup test listens for ID_37 and ID_39, so a
        // sound a test asks about must be in this list.
        for (const char* s : {"ID_37", "ID_38", "ID_39", "ID_40", "ID_41", "Select1", "Select2", "Select3", "Select4",
                              "Select5", "Select6", "Click_1"})
            catalogue.Add<AudioClip>(std::string("Sounds/") + s, std::make_unique<AudioClip>(AudioClip::FromSamples(
                                                                     s, std::vector<float>(2 * 48000 * 3, 0.f))));
    }

    // ---- the mode
    void Open() {
        // Starts the mode directly, without the menu's handler, so nothing the menu does on the
        // way happens here.
        mode->OnReStartNewGame();
        Run(1.0);  // every item popped in
    }
    // Searches the picker's current items, so it finds a name only while the step that offers it
    // is showing. A miss records a test failure and returns null, and Pick then taps nothing
    // instead of crashing.
    ItemPartControl* Item(const std::string& name) {
        for (auto& ref : mode->lstItemPartControl)
            if (ref && ref->dataInit.partName == name) return ref.Get();
        ADD_FAILURE() << "no item " << name << " in the picker";
        return nullptr;
    }
    void Pick(const std::string& name) {
        if (ItemPartControl* item = Item(name)) Tap(item->gameObject());
    }
    void Next() {
        // Waits as Open does, since the next step brings new items that must be in place before a
        // Pick.
        Tap(mode->nextButton->gameObject());
        Run(1.0);
    }
    bool Visible(const Ref<UIButton>& b) { return b && b->gameObject().activeInHierarchy(); }
    template <class T>
    T* OpenPopup() {
        // Returns on the first hit. A popup that exists but is inactive gives null, the same as
        // one never made.
        for (T* p : engine.FindObjectsOfType<T>()) return p;  // active ones only
        return nullptr;
    }
    CharactersMixController* BuildingView() { return mode->charactersMixControllerClone.Get(); }
    // Null when no monster is being built or it has no part of this type, so a test can also use
    // it to show that a part is absent.
    PartCharacterControl* PartOf(ObjectState t) {
        if (CharactersMixController* v = BuildingView())
            for (auto& p : v->parts)
                if (p && p->partType == t) return p.Get();
        return nullptr;
    }
    // A reference, not a copy: entries added to the list later show through it, and changing it
    // changes the record.
    std::vector<CharactersMixInfo>& Saved() { return records->MixCharacterLocalDataSave()->OnGetCharacterMix(); }

    DataInfoBaseMonsters bases;  // outlives the engine, as the catalogue's assets do
    // Members are destroyed in reverse order, so the engine goes before the bases declared above
    // it. The GameDriver base is built before both and receives a reference to this member while
    // it is not yet constructed; its constructor may store the reference but must not use the
    // engine.
    StandardEngine engine;
    RecordingAnalytics* analytics = nullptr;
    RecordingAdMediation* ads = nullptr;
    SoundController* sound = nullptr;
    GameDataController* records = nullptr;
    DataController* data = nullptr;
    MaxAdsManager* adsManager = nullptr;
    PopupUI* popups = nullptr;
    Camera* camera = nullptr;
    CameraGamePlay* cameraGamePlay = nullptr;
    GameObject* menu = nullptr;
    GamePlayModeMixMonsters* mode = nullptr;
    ContentWaitOverlay* overlay = nullptr;
};

}  // namespace mixer_testing

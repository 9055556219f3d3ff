/*
 * Runs the step-by-step building of a monster. OnReStartNewGame checks the content, resets the
 * markers, makes a new building view and calls OnNextPart, which fills the picker for step
 * _partIndex and then advances it, so between calls _partIndex is one past the step on screen. A
 * tapped item comes back through OnPartSelected, which reveals Next or Done and notifies
 * SELECT_PART. Next leads into OnNextPart again, while Done saves the result and hides the view.
 * The beat preview has its own state, previewWanted_, shared by the play, stop and Music switch
 * handlers.
 */
#include "game/monster_mixer/GamePlayModeMixMonsters.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ScrollRect.h"
#include "game/foundation/GameDataController.h"
#include "game/foundation/ObjectPool.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/monsters/DataInfoBaseMonsters.h"
#include "game/monster_mixer/HintPopup.h"
#include "game/monsters/MonsterContent.h"
#include "game/monster_mixer/PopupCompletedMixCharacters.h"
#include "game/stage_core/DataController.h"
#include "game/stage_core/MenuTapGameController.h"
#include "game/stage_core/StageContent.h"
#include "game/ui/CameraGamePlay.h"
#include "game/ui/PopupUI.h"

using namespace grooble;
using PoolingObject::Runtime::ObjectPool;

// 12 items give 2 whole rows and 2 left over, so 2 * 220 + 400 = 840; 10 items leave no rest, so 2
// * 220 + 200 = 640. No items still give 200.
float GamePlayModeMixMonsters::PickerContentHeight(int items) {
    const int rows = items / kColumns;
    const int rest = items - kColumns * rows;
    return float(rows) * kRowHeight + (rest > 0 ? kPadPartial : kPadFull);
}

void GamePlayModeMixMonsters::Awake() {
    if (UIButton* b = nextButton.Get()) b->SetUpEvent([this] { OnClickNextPartHandler(); }, true);
    if (UIButton* b = doneButton.Get()) b->SetUpEvent([this] { OnDoneMixCharacter(); }, true);
    if (UIButton* b = btnBack.Get()) b->SetUpEvent([this] { OnBack(); }, true);
    if (UIButton* b = restartButton.Get()) b->SetUpEvent([this] { OnRestart(); }, true);
    if (UIButton* b = settingsButton.Get()) b->SetUpEvent([this] { OnClickSettingHandler(); }, true);
    musicSub_ = Observer::Instance().Subscribe(SoundController::OBSERVER_CHANGE_MUSIC_SOUND, this,
                                               &GamePlayModeMixMonsters::OnMusicSwitched);
}

// The beat preview is music: the Music switch silences it at once and brings it back.
void GamePlayModeMixMonsters::OnMusicSwitched(const ObserverData&) {
    AudioSource* channel = audioSource.Get();
    auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance();
    if (!channel || !sound) return;
    // previewWanted_ stays set here, and that is what lets the next switch-on restart the beat;
    // only OnStopSoundHandler clears it.
    if (!sound->IsOnMusic()) channel->Stop();
    else if (previewWanted_ && channel->gameObject().activeInHierarchy() && channel->clip && !channel->isPlaying())
        channel->Play();
}

// Paired with OnDisable, so Done and Back bring the menu back just by deactivating this object.
void GamePlayModeMixMonsters::OnEnable() {
    if (GameObject* menu = menuCovered.Get()) menu->SetActive(false);
    if (GameObject* world = worldStage.Get()) world->SetActive(true);
}

void GamePlayModeMixMonsters::OnDisable() {
    if (GameObject* world = worldStage.Get()) world->SetActive(false);
    if (GameObject* menu = menuCovered.Get()) menu->SetActive(true);
}

// True means the data is loaded and there is at least one marker. On false the caller must stop;
// if a wait was started, the overlay's callback calls OnReStartNewGame again.
bool GamePlayModeMixMonsters::EnsureContent() {
    Engine& e = engine();
    if (dataModeMixMonsters && !partsUI.empty()) return true;
    AssetCatalogue& catalogue = AssetCatalogue::Of(e);
    if (!dataModeMixMonsters) {
        if (catalogue.GroupStatus(MonsterContent::kGroup).state != ContentState::Ready ||
            StageContent::AtlasesDecoding(e)) {
            ContentWaitOverlay* overlay = waitOverlay.Get();
            if (!overlay) {
                Log::Error("GamePlayModeMixMonsters: the monster content is not here and there is no wait overlay");
                return false;
            }
            // The wait may end after this component is gone, so the callback holds a Ref and
            // checks it instead of capturing this.
            Ref<GamePlayModeMixMonsters> self(this);
            overlay->Wait(MonsterContent::kGroup, "Mix Monsters", [self] {
                if (self.IsAlive()) self->OnReStartNewGame();
            });
            return false;
        }
        StageContent::EnsureAtlases(e);  // the parts' pictures, if the preloader has not reached them
        MonsterContent::Register(e);
        dataModeMixMonsters = catalogue.Load<DataModeMixMonsters>(MonsterContent::kModePath);
        // ItemAllPartControl looks base monsters up through DataController, so the table is put
        // there before any picker item is built. One already set is kept.
        if (auto* data = DesignPattern::SceneSingleton<DataController>::Instance(); data && !data->dataInfoBaseMonsters)
            data->dataInfoBaseMonsters = catalogue.Load<DataInfoBaseMonsters>(MonsterContent::kBasesPath);
        if (!dataModeMixMonsters) return false;  // the catalogue has logged why
    }
    // The hook is expected to fill partsUI; the check below catches a hook that is not set or adds
    // no marker.
    if (partsUI.empty() && onContentReady) onContentReady(*this);
    if (partsUI.empty() || dataModeMixMonsters->dataParts.size() < partsUI.size()) {
        Log::Error("GamePlayModeMixMonsters: the monster content has fewer steps than markers");
        return false;
    }
    return true;
}

void GamePlayModeMixMonsters::OnReStartNewGame() {
    if (!EnsureContent()) return;
    OnStopSoundHandler();
    _partIndex = 0;
    for (size_t i = 0; i < partsUI.size(); ++i)
        if (PartCharacter* marker = partsUI[i].Get()) marker->OnInit(dataModeMixMonsters->dataParts[i].partDataMain);
    // Every monster starts from the first one's view, so the Body zoom frames each alike.
    if (auto* camera = DesignPattern::SceneSingleton<CameraGamePlay>::Instance())
        camera->OnResetCamera(CameraType::ModeMixMonsters);
    if (PartCharacter* first = partsUI[0].Get()) first->OnActivePart();
    // After the first marker: a Body first step has started its zoom before this reset.
    if (auto* camera = DesignPattern::SceneSingleton<CameraGamePlay>::Instance())
        camera->OnResetCamera(CameraType::ModeMixMonsters);
    // The old view goes before the new one is made, so charactersMixControllerClone never carries
    // parts over from the former monster.
    DestroyBuildingView();
    if (charactersMixController) {
        if (GameObject* clone = engine().Instantiate(*charactersMixController, nullptr)) {
            clone->SetName(kBuildingViewName);  // a stable path for scripts and tests
            clone->transform().SetPosition({0, 0, 0});
            charactersMixControllerClone = clone->GetComponent<CharactersMixController>();
        }
    }
    // If the view was hidden, this leads to OnEnable, so the menu gives way only once the new
    // monster is set up; while the content is awaited, this is not reached.
    gameObject().SetActive(true);
    OnNextPart();
}

// Clears the handle together with the object, so a repeated call finds nothing to destroy.
// Restart, Done and Back all come through here.
void GamePlayModeMixMonsters::DestroyBuildingView() {
    if (CharactersMixController* view = charactersMixControllerClone.Get()) engine().Destroy(&view->gameObject());
    charactersMixControllerClone = {};
}

// Shows step _partIndex, then counts it. The index must be valid on entry: a restart sets it to 0,
// and OnClickNextPartHandler refuses to go past the last marker.
void GamePlayModeMixMonsters::OnNextPart() {
    // The former step's reveal may still be waiting between items; left running, it would
    // reactivate items that OnRefreshUI is about to park or destroy.
    StopAllCoroutines();
    GameObject* container = partsContainer.Get();
    if (container) {
        container->rect().sizeDelta = {0, 0};
        if (auto* scroll = container->GetComponentInParent<ScrollRect>()) scroll->SetVerticalNormalizedPosition(0.5f);
    }
    // Both buttons stay hidden until OnPartSelected shows one of them, so a step cannot be left
    // forward without a pick.
    if (UIButton* b = nextButton.Get()) b->gameObject().SetActive(false);
    if (UIButton* b = doneButton.Get()) b->gameObject().SetActive(false);
    // Must come before the new items are created: it clears the list they go into and relies on
    // partSelect still naming the step being left.
    OnRefreshUI();
    const ObjectState type = dataModeMixMonsters->dataParts[size_t(_partIndex)].partDataMain.idPart;
    OnCreatePartsItemByType(type);
    if (container) {
        // The height depends on the number of items actually created, so it is set only now: 7
        // items give 220 + 400 = 620.
        container->rect().sizeDelta = {0, PickerContentHeight(int(lstItemPartControl.size()))};
        // The engine's scroll view puts a content smaller than its view at the bottom on a
        // normalized position; a clamp rests it at the top, as the player expects.
        if (auto* scroll = container->GetComponentInParent<ScrollRect>()) scroll->ScrollBy({0, 0});
    }
    StartCoroutine(StartShowItem());
    // The beats of this step play on audioSource, apart from the SoundController's music, which is
    // stopped to leave them alone. OnRestart makes the opposite call with false.
    if (type == ObjectState::Music)
        if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->StopMusic(true);
    // Advanced last, since the lines above index with the old value. From here currentStep() is
    // _partIndex - 1.
    ++_partIndex;
}

void GamePlayModeMixMonsters::OnRefreshUI() {
    auto* pool = DesignPattern::SceneSingleton<ObjectPool>::Instance();
    for (const Ref<ItemPartControl>& ref : lstItemPartControl) {
        ItemPartControl* item = ref.Get();
        if (!item) continue;
        // A pop-in tween of a stopped reveal must not finish on a parked or rebuilt item.
        DOKill(item->gameObject());
        // Body items were instantiated directly, so they are destroyed; items of other steps go
        // back to the pool for reuse. Without a pool everything is destroyed.
        if (partSelect == ObjectState::Body || !pool) engine().Destroy(&item->gameObject());
        else pool->DeActiveGameObject(&item->gameObject());
    }
    lstItemPartControl.clear();
}

// Goes through all steps and does not stop at the first match, so steps sharing a type would put
// their items into the picker together, in data order.
void GamePlayModeMixMonsters::OnCreatePartsItemByType(ObjectState type) {
    for (const DataPartCharacter& step : dataModeMixMonsters->dataParts) {
        if (step.partDataMain.idPart != type) continue;
        // Read by OnRefreshUI when this step is left, to choose between destroying and pooling.
        partSelect = type;
        const Template* prefab = engine().FindTemplate(step.itemPrefab);
        if (!prefab) {
            Log::Error("GamePlayModeMixMonsters: no item template " + step.itemPrefab);
            continue;
        }
        for (const PartElementData& choice : step.partsDataDecor) {
            ItemPartControl* item = OnCreateItemPartControl(*prefab, choice.idPart);
            if (!item) continue;
            if (choice.idPart == ObjectState::Body) {
                lstItemPartControl.emplace_back(item);
                item->OnInitItemPart(choice, [this](const PartElementData& e) { OnPartSelected(e); });
            } else {
                item->OnInitItemPart(choice, [this](const PartElementData& e) { OnPartSelected(e); });
                lstItemPartControl.emplace_back(item->gameObject().GetComponent<ItemPartControl>());
            }
        }
    }
}

// Returns the item at scale zero, ready for StartShowItem to pop it in, or null if no object could
// be made or it carries no ItemPartControl.
ItemPartControl* GamePlayModeMixMonsters::OnCreateItemPartControl(const Template& itemPrefab, ObjectState objectType) {
    GameObject* container = partsContainer.Get();
    GameObject* g = nullptr;
    if (objectType == ObjectState::Body) {
        g = engine().Instantiate(itemPrefab, container);
        if (!g) return nullptr;
        g->transform().localScale = {0, 0, 0};
        // Body items also stay inactive until StartShowItem reaches them.
        g->SetActive(false);
    } else {
        auto* pool = DesignPattern::SceneSingleton<ObjectPool>::Instance();
        g = pool ? pool->GetObjectContentParent(itemPrefab.name, itemPrefab, container)
                 : engine().Instantiate(itemPrefab, container);
        if (!g) return nullptr;
        // A pooled item was left at the scale of its last use, so it has to be shrunk again for
        // the pop to show.
        g->transform().localScale = {0, 0, 0};
    }
    return g->GetComponentInChildren<ItemPartControl>(true);
}

Routine GamePlayModeMixMonsters::StartShowItem() {
    struct Running {  // counted while the routine lives, stopped or not
        int& n;
        explicit Running(int& c) : n(c) { ++n; }
        ~Running() { --n; }
    } running(revealsRunning_);
    // The routine is suspended between items, and a change to lstItemPartControl meanwhile would
    // break a loop over the member. The copy holds Refs, so items gone by then are skipped.
    const std::vector<Ref<ItemPartControl>> items = lstItemPartControl;
    for (const Ref<ItemPartControl>& ref : items) {
        if (ItemPartControl* item = ref.Get()) {
            item->gameObject().SetActive(true);
            DOScale(item->gameObject(), Vec3{1, 1, 1}, kPopSeconds);
        }
        // Waits after a skipped item too, so item n starts at about n * 0.1 s. A pop lasts 0.25 s,
        // so up to three overlap.
        co_await WaitForSeconds(kRevealStep);
    }
}

void GamePlayModeMixMonsters::OnPartSelected(const PartElementData& element) {
    // _partIndex has already been advanced: with 6 markers it is 5 on the fifth step, which shows
    // Next, and 6 on the sixth, which shows Done.
    const bool last = _partIndex >= int(partsUI.size());
    if (UIButton* b = nextButton.Get()) b->gameObject().SetActive(!last);
    if (UIButton* b = doneButton.Get()) b->gameObject().SetActive(last);
    // Each pick replaces the former one; OnDoneMixCharacter takes the name of the latest as the
    // monster's soundID.
    endPartElementDataSelected = element;
    for (const Ref<ItemPartControl>& ref : lstItemPartControl)
        if (ItemPartControl* item = ref.Get()) item->OnSelectAndUnItemPart(element.partName);
    if (element.idPart == ObjectState::Music) OnPlaySoundCharacters(element.partName);
    if (isCanShowHint && (element.idPart == ObjectState::Eyes || element.idPart == ObjectState::Mouth ||
                          element.idPart == ObjectState::Acc)) {
        // Disarmed at the first such pick, so changing the choice within a step does not open the
        // hint again; the next press of Next rearms it.
        isCanShowHint = false;
        if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->ShowPopup<HintPopup>();
    }
    Observer::Instance().Notify(ObserverKey::SELECT_PART, element);
}

void GamePlayModeMixMonsters::OnClickNextPartHandler() {
    // Both _partIndex - 1 and _partIndex are used as marker indices below, so with 6 markers only
    // 1 to 5 may pass.
    if (_partIndex < 1 || _partIndex >= int(partsUI.size())) return;  // no step after the last
    // The upper bound is exclusive, so this picks ID_40 or ID_41.
    const int id = engine().random().Range(40, 42);
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance())
        sound->PlaySound("ID_" + std::to_string(id), 1);
    isCanShowHint = true;
    // OnNextPart has not advanced the index yet: _partIndex - 1 is the step being left and
    // _partIndex the one about to open.
    if (PartCharacter* done = partsUI[size_t(_partIndex - 1)].Get()) done->OnNextPart();
    if (PartCharacter* next = partsUI[size_t(_partIndex)].Get()) next->OnActivePart();
    OnNextPart();
}

void GamePlayModeMixMonsters::OnDoneMixCharacter() {
    OnStopSoundHandler();
    CharactersMixInfo monster;
    // The parts must be read before DestroyBuildingView below takes them away.
    if (CharactersMixController* view = charactersMixControllerClone.Get()) monster = view->OnMixCompleted();
    monster.soundID = endPartElementDataSelected ? endPartElementDataSelected->partName : std::string();
    if (auto* data = DesignPattern::SceneSingleton<GameDataController>::Instance();
        data && data->MixCharacterLocalDataSave()) {
        MixCharacterLocalData& record = *data->MixCharacterLocalDataSave();
        record.OnAddCharacterMix(monster);
        // OnAddCharacterMix takes its argument by value and sets the id on that copy, so the
        // finished record is read back from the end of the list, where it was just appended.
        monster = record.OnGetCharacterMix().back();  // with its id
    } else {
        // The popup below still opens in this case, with a monster that was not stored and got no
        // new id.
        Log::Error("GameDataController == null");
    }
    DestroyBuildingView();
    if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) {
        // Hiding comes first, or it would take the completion popup away as well.
        popups->HideAllPopup();
        popups->ShowPopup<PopupCompletedMixCharacters>(monster);
    }
    gameObject().SetActive(false);
}

void GamePlayModeMixMonsters::OnClickSettingHandler() {
    if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->ShowPopupNamed("SettingPopup");
}

void GamePlayModeMixMonsters::OnPlaySoundCharacters(const std::string& soundId) {
    AudioSource* channel = audioSource.Get();
    if (!channel) return;
    std::string error;
    const AudioClip* clip = AssetCatalogue::Of(engine()).TryLoad<AudioClip>("Beats/" + soundId, error);
    if (!clip) Log::Error("error key sound Beats/" + soundId);
    // An unknown beat replaces the old clip with an empty one, so the previously picked beat does
    // not play on under the new choice.
    channel->clip = clip ? *clip : AudioClip{};
    channel->SetVolume(1);
    channel->SetLoop(true);
    // OnStopSoundHandler disables the channel, so it has to be enabled again before playing.
    channel->SetEnabled(true);
    // Set even while music is off: the beat stays silent now, and OnMusicSwitched starts it once
    // music is switched on.
    previewWanted_ = true;
    auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance();
    if (!sound || sound->IsOnMusic()) channel->Play();
}

void GamePlayModeMixMonsters::OnStopSoundHandler() {
    // Without this, switching music off and on would start the stopped beat again.
    previewWanted_ = false;
    if (AudioSource* channel = audioSource.Get()) {
        channel->SetEnabled(false);
        channel->Stop();
    }
}

void GamePlayModeMixMonsters::OnBack() {
    DestroyBuildingView();
    // Deactivating leads to OnDisable, which hides the world backdrop and shows the covered menu.
    gameObject().SetActive(false);
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(true);
}

void GamePlayModeMixMonsters::OnRestart() {
    // The restart may come from the Music step, where OnNextPart called StopMusic(true).
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->StopMusic(false);
    OnReStartNewGame();
}

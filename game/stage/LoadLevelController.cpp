/*
 * Builds the stage screen for a level and takes it down again. OnLoadGamePlay clears the old
 * palette, has the manager lay out its slots, fills the palette and backgrounds from the level,
 * and then announces the opening. levelDataDefault is what links the two halves: OnRefresh hands
 * it to the manager, so it has to be set before OnRefresh runs.
 */
#include "game/stage/LoadLevelController.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage_core/MenuTapGameController.h"
#include "game/ui/PopupUI.h"

using namespace grooble;

void LoadLevelController::Start() {
    if (UIButton* b = btnClose.Get()) b->SetUpEvent([this] { OnBackMenuHandler(); }, true);
    if (UIButton* b = btnSetting.Get()) b->SetUpEvent([this] { OnSettingHandler(); }, true);
    if (UIButton* b = btnTutorial.Get()) b->SetUpEvent([this] { OnTutorialHandler(); }, true);
}

std::vector<LevelItem*> LoadLevelController::Items() const {
    std::vector<LevelItem*> out;
    // Entries that have been destroyed give null here and are skipped, so the result can be
    // shorter than lstItems.
    for (const auto& r : lstItems)
        if (LevelItem* i = r.Get()) out.push_back(i);
    return out;
}

void LoadLevelController::OnLoadGamePlay(const LevelAsset* levelData) {
    levelDataDefault = levelData;
    gameObject().SetActive(true);
    MusicGameplayManager* manager = musicGameplayManager.Get();
    // The loop length goes in before OnRefresh starts spawning the slots.
    if (manager && levelData) manager->OnSetTimeResetPlay(levelData->timeReset);
    OnRefresh();
    // A null level still shows the screen and clears the palette, but nothing is filled in or
    // announced.
    if (!levelData) return;
    // Decode this level's loops over the next frames, and free the PCM of the level before.
    std::vector<audio::AudioClip> clips;
    for (const auto& item : levelData->levelItems)
        for (const auto& variation : item->animSoundConfig)
            if (variation.sound) clips.push_back(variation.sound);
    AudioEngine::Of(engine()).PrefetchClips(std::move(clips));
    if (Text* t = txtTitle.Get()) t->SetText(levelData->title);
    for (const auto& item : levelData->levelItems) {
        GameObject* parent = container.Get();
        GameObject* g = levelItemPrefabs ? engine().Instantiate(*levelItemPrefabs, parent) : nullptr;
        // The search includes inactive children, since the copy is not switched on until Setup has
        // filled the entry.
        LevelItem* entry = g ? g->GetComponentInChildren<LevelItem>(true) : nullptr;
        if (!entry) continue;
        g->SetName("Item_" + item->id);
        entry->Setup(item.get());
        g->SetActive(true);
        lstItems.emplace_back(entry);
    }
    for (size_t i = 0; i < bgMode.size(); ++i) {
        // A level with fewer pictures than the screen has layers gives null here, which clears the
        // sprite left by the level before.
        const Sprite* s = i < levelData->levelBackgroundMode.size() ? levelData->levelBackgroundMode[i] : nullptr;
        // The builder's stand-in colour only shows while there is no picture; a picture is untinted.
        auto show = [s](Image* img) {
            if (!img) return;
            img->sprite = s;
            if (s) img->color = grooble::Color::White();
        };
        show(bgMode[i].Get());
        // The second layout shows the same pictures and may have fewer layers than the first.
        if (i < bgModeForm2.size()) show(bgModeForm2[i].Get());
    }
    if (!levelData->soundTheme.empty())
        if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance())
            sound->PlayMusic(levelData->soundTheme, true, kThemeVolume);
    // Comes last, so that listeners find the palette and backgrounds already in place.
    Observer::Instance().Notify(ObserverKey::STAGE_OPENED, levelData->modeId);
}

void LoadLevelController::OnBackMenuHandler() {
    if (auto* bar = DesignPattern::SceneSingleton<MenuTapGameController>::Instance()) bar->OnShow(true);
    // levelDataDefault still holds the level being left, so the manager resets its slots for that
    // level, not for none.
    OnRefresh();
    gameObject().SetActive(false);
}

void LoadLevelController::OnSettingHandler() {
    if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->ShowPopupNamed("SettingPopup");
}

void LoadLevelController::OnTutorialHandler() {
    if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->ShowPopupNamed("TutorialPopup");
}

void LoadLevelController::OnRefresh() {
    // Items() returns a separate list of pointers, so destroying entries does not disturb the
    // loop. lstItems is emptied afterwards.
    for (LevelItem* item : Items()) engine().Destroy(&item->gameObject());
    lstItems.clear();
    if (MusicGameplayManager* manager = musicGameplayManager.Get()) manager->OnRefresh(levelDataDefault);
}

#include "game/stage/MusicGameplayManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage/LevelAsset.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/services/GameAnalytics.h"

using namespace grooble;

namespace {
// The shortest text that reads back as the same float ("8", "7.5", "0.1").
std::string DecimalText(float value) {
    char buf[64];
    // Plain decimals first ("10", not "1e+01"), the fewest that read back as the same float.
    if (std::fabs(value) < 1e7f) {
        for (int decimals = 0; decimals <= 9; ++decimals) {
            std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
            if (std::strtof(buf, nullptr) == value) return buf;
        }
    }
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return buf;
}
}  // namespace

void MusicGameplayManager::Start() {
    if (UIButton* b = resetButton.Get()) b->SetUpEvent([this] { OnClickResetButton(); }, true);
    Observer::Instance().AddObserver(ObserverKey::PREVIEW_MODE, {this, &MusicGameplayManager::OnPreviewMode});
    Observer::Instance().AddObserver(ObserverKey::PLAYALL_MODE, {this, &MusicGameplayManager::OnPlayAllMode});
}

// The bus holds plain pointers: a destroyed manager must not stay subscribed (a performer
// destroyed later broadcasts "PlayAllMode").
void MusicGameplayManager::OnDestroy() {
    Observer::Instance().RemoveObserver(ObserverKey::PREVIEW_MODE, {this, &MusicGameplayManager::OnPreviewMode});
    Observer::Instance().RemoveObserver(ObserverKey::PLAYALL_MODE, {this, &MusicGameplayManager::OnPlayAllMode});
}

void MusicGameplayManager::OnPreviewMode(const ObserverData&) {
    if (GameObject* g = bgPreviewObject.Get()) g->SetActive(true);
}

void MusicGameplayManager::OnPlayAllMode(const ObserverData&) {
    if (GameObject* g = bgPreviewObject.Get()) g->SetActive(false);
}

void MusicGameplayManager::OnSetTimeResetPlay(float time) {
    Log::Info("OnSetTimeResetPlay" + DecimalText(time));
    timeReset = time;
    if (TweenAnimation* a = _animation.Get()) a->duration = time;
    if (TimeCondition* clock = timeConditionReset.Get()) clock->OnAddListener([this] { PlayAllMusic(); });
}

std::vector<SoundGameplayItem*> MusicGameplayManager::Slots() const {
    std::vector<SoundGameplayItem*> out;
    for (const auto& r : soundGameplayItems)
        if (SoundGameplayItem* s = r.Get(); s && !s->IsDestroyed()) out.push_back(s);
    return out;
}

int MusicGameplayManager::GetCharacterCount() const {
    int n = 0;
    for (SoundGameplayItem* s : Slots())
        if (s->CurrentCharacterItemController()) ++n;
    return n;
}

bool MusicGameplayManager::AssignMusic(const GroobleLevelItem* currentData, DraggableComponent* draggableItem) {
    SoundGameplayItem* firstEmpty = nullptr;
    for (SoundGameplayItem* slot : Slots()) {
        CharacterItemController* c = slot->CurrentCharacterItemController();
        if (c && c->EqualConfig(currentData)) {
            slot->ShowDefault(true, true);
            slot->OnReset();
            return false;
        }
        if (!c && !firstEmpty) firstEmpty = slot;
    }
    if (!firstEmpty) return false;
    firstEmpty->AssignItem(currentData, draggableItem);
    return true;
}

void MusicGameplayManager::Play() {
    if (GetCharacterCount() == 1) PlayAllMusic();
}

void MusicGameplayManager::PlayAllMusic() {
    if (TimeCondition* clock = timeConditionReset.Get()) {
        clock->ReStartTiming(timeReset, true);
        clock->gameObject().SetActive(true);
    }
    for (SoundGameplayItem* slot : Slots()) {
        CharacterItemController* c = slot->CurrentCharacterItemController();
        if (!c) continue;
        const bool sounds = playMusicMode == PlayMusicMode::Normal ? !c->IsMuted() : c->IsPreview();
        if (sounds) c->Play();
    }
}

void MusicGameplayManager::Stop() {
    if (GetCharacterCount() != 0) return;
    if (TimeCondition* clock = timeConditionReset.Get()) {
        clock->StopTiming();
        clock->gameObject().SetActive(false);
    }
}

void MusicGameplayManager::ChangePlayMusicMode(PlayMusicMode mode) {
    playMusicMode = mode;
    if (mode != PlayMusicMode::Preview) return;
    for (SoundGameplayItem* slot : Slots())
        if (CharacterItemController* c = slot->CurrentCharacterItemController(); c && !c->IsPreview()) c->Pause();
}

void MusicGameplayManager::OnRefresh(const LevelAsset* levelData) {
    _levelData = levelData;
    for (SoundGameplayItem* slot : Slots()) engine().Destroy(&slot->gameObject());
    soundGameplayItems.clear();
    Stop();
    const bool form2 = levelData && levelData->isUsingForm2;
    transformsSoundGamePlay = form2 ? transformsGamePlayForm2 : transformsGamePlayForm1;
    for (auto& g : layoutForm1)
        if (g) g->SetActive(!form2);
    for (auto& g : layoutForm2)
        if (g) g->SetActive(form2);
    // A rebuild supersedes the spawn of an earlier one (both would fill the anchors) and, when
    // it comes from outside, a running reset (which would rebuild once more at its end).
    StopCoroutine(spawn_);
    spawn_ = {};
    if (!refreshFromReset_ && resetting_) {
        StopCoroutine(reset_);
        reset_ = {};
        resetting_ = false;
    }
    if (levelData) spawn_ = StartCoroutine(SpawnSlots(levelData, transformsSoundGamePlay));
}

Routine MusicGameplayManager::SpawnSlots(const LevelAsset* level, std::vector<Ref<GameObject>> anchors) {
    for (Ref<GameObject>& anchor : anchors) {
        if (GameObject* a = anchor.Get(); a && level->itemSound) {
            if (GameObject* copy = engine().Instantiate(*level->itemSound, a)) {
                copy->transform().SetLocalPosition({0, 0, 0});
                if (auto* slot = copy->GetComponentInChildren<SoundGameplayItem>(true)) soundGameplayItems.emplace_back(slot);
                else Log::Error("slot template " + level->itemSound->name + " has no SoundGameplayItem");
            }
        }
        co_await WaitForSeconds(kSpawnSeconds);
    }
}

void MusicGameplayManager::OnClickResetButton() {
    if (GetCharacterCount() > 0 && !resetting_) reset_ = StartCoroutine(ResetRoutine());
    GameAnalytics::ClickReset(engine());
}

Routine MusicGameplayManager::ResetRoutine() {
    resetting_ = true;
    std::vector<Ref<SoundGameplayItem>> slots(soundGameplayItems.begin(), soundGameplayItems.end());
    for (Ref<SoundGameplayItem>& r : slots) {
        if (SoundGameplayItem* slot = r.Get()) slot->Hide();
        co_await WaitForSeconds(kResetSeconds);
        if (SoundGameplayItem* slot = r.Get(); slot && slot->CurrentCharacterItemController()) slot->OnReset();
    }
    resetting_ = false;
    reset_ = {};
    refreshFromReset_ = true;
    OnRefresh(_levelData);
    refreshFromReset_ = false;
}

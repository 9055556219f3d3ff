// Bodies of StageManagerCore; included by the source that instantiates it for its slot type,
// after the slot's and performer's full declarations.
#pragma once
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/services/GameAnalytics.h"
#include "game/stage_core/StageManagerCore.h"
#include "game/stage_core/StageRecorder.h"

template <class Slot>
void StageManagerCore<Slot>::Start() {
    if (UIButton* b = resetButton.Get()) b->SetUpEvent([this] { OnClickResetButton(); }, true);
    Observer::Instance().AddObserver(ObserverKey::PREVIEW_MODE, {this, &StageManagerCore::OnPreviewMode});
    Observer::Instance().AddObserver(ObserverKey::PLAYALL_MODE, {this, &StageManagerCore::OnPlayAllMode});
}

// The bus holds plain pointers: a destroyed manager must not stay subscribed (a performer
// destroyed later broadcasts "PlayAllMode").
template <class Slot>
void StageManagerCore<Slot>::OnDestroy() {
    Observer::Instance().RemoveObserver(ObserverKey::PREVIEW_MODE, {this, &StageManagerCore::OnPreviewMode});
    Observer::Instance().RemoveObserver(ObserverKey::PLAYALL_MODE, {this, &StageManagerCore::OnPlayAllMode});
}

template <class Slot>
void StageManagerCore<Slot>::OnPreviewMode(const grooble::ObserverData&) {
    if (grooble::GameObject* g = bgPreviewObject.Get()) g->SetActive(true);
}

template <class Slot>
void StageManagerCore<Slot>::OnPlayAllMode(const grooble::ObserverData&) {
    if (grooble::GameObject* g = bgPreviewObject.Get()) g->SetActive(false);
}

template <class Slot>
std::vector<Slot*> StageManagerCore<Slot>::Slots() const {
    std::vector<Slot*> out;
    for (const auto& r : soundGameplayItems)
        if (Slot* s = r.Get(); s && !s->IsDestroyed()) out.push_back(s);
    return out;
}

template <class Slot>
int StageManagerCore<Slot>::GetCharacterCount() const {
    int n = 0;
    for (Slot* s : Slots())
        if (s->CurrentCharacterItemController()) ++n;
    return n;
}

template <class Slot>
template <class Data>
bool StageManagerCore<Slot>::AssignWalk(const Data* data, DraggableComponent* draggableItem) {
    Slot* firstEmpty = nullptr;
    for (Slot* slot : Slots()) {
        auto* c = slot->CurrentCharacterItemController();
        if (c && c->EqualConfig(data)) {
            slot->ShowDefault(true, true);
            slot->OnReset();
            return false;
        }
        if (!c && !firstEmpty && !slot->HeldLock()) firstEmpty = slot;
    }
    if (!firstEmpty) return false;
    firstEmpty->AssignItem(data, draggableItem);
    return true;
}

template <class Slot>
void StageManagerCore<Slot>::Play() {
    if (GetCharacterCount() == 1) PlayAllMusic();
}

template <class Slot>
void StageManagerCore<Slot>::PlayAllMusic() {
    if (TimeCondition* clock = timeConditionReset.Get()) {
        clock->ReStartTiming(timeReset, true);
        clock->gameObject().SetActive(true);
    }
    if (StageRecorder* r = recorder.Get()) r->OnLoopTick();
    for (Slot* slot : Slots()) {
        auto* c = slot->CurrentCharacterItemController();
        if (!c) continue;
        const bool sounds = playMusicMode == PlayMusicMode::Normal ? !c->IsMuted() : c->IsPreview();
        if (sounds) c->Play();
    }
}

template <class Slot>
void StageManagerCore<Slot>::Stop() {
    if (GetCharacterCount() != 0) return;
    if (TimeCondition* clock = timeConditionReset.Get()) {
        clock->StopTiming();
        clock->gameObject().SetActive(false);
    }
}

template <class Slot>
void StageManagerCore<Slot>::ChangePlayMusicMode(PlayMusicMode mode) {
    playMusicMode = mode;
    if (mode != PlayMusicMode::Preview) return;
    for (Slot* slot : Slots())
        if (auto* c = slot->CurrentCharacterItemController(); c && !c->IsPreview()) c->Pause();
}

template <class Slot>
void StageManagerCore<Slot>::ClearSlots() {
    for (Slot* slot : Slots()) engine().Destroy(&slot->gameObject());
    soundGameplayItems.clear();
    Stop();
}

template <class Slot>
void StageManagerCore<Slot>::StartSpawn(const grooble::Template* slotTemplate) {
    // A rebuild supersedes the spawn of an earlier one (both would fill the anchors) and, when
    // it comes from outside, a running reset (which would rebuild once more at its end).
    StopCoroutine(spawn_);
    spawn_ = {};
    if (!refreshFromReset_ && resetting_) {
        StopCoroutine(reset_);
        reset_ = {};
        resetting_ = false;
    }
    if (slotTemplate) spawn_ = StartCoroutine(SpawnSlots(slotTemplate, transformsSoundGamePlay));
}

template <class Slot>
grooble::Routine StageManagerCore<Slot>::SpawnSlots(const grooble::Template* slotTemplate,
                                                    std::vector<grooble::Ref<grooble::GameObject>> anchors) {
    for (grooble::Ref<grooble::GameObject>& anchor : anchors) {
        if (grooble::GameObject* a = anchor.Get()) {
            if (grooble::GameObject* copy = engine().Instantiate(*slotTemplate, a)) {
                copy->transform().SetLocalPosition({0, 0, 0});
                if (auto* slot = copy->template GetComponentInChildren<Slot>(true)) soundGameplayItems.emplace_back(slot);
                else grooble::Log::Error("slot template " + slotTemplate->name + " has no slot component");
            }
        }
        co_await grooble::WaitForSeconds(kSpawnSeconds);
    }
}

// A press while a reset runs is ignored: the running one already clears every slot.
template <class Slot>
void StageManagerCore<Slot>::OnClickResetButton() {
    if (GetCharacterCount() > 0 && !resetting_) reset_ = StartCoroutine(ResetRoutine());
    GameAnalytics::ClickReset(engine());
}

template <class Slot>
grooble::Routine StageManagerCore<Slot>::ResetRoutine() {
    resetting_ = true;
    std::vector<grooble::Ref<Slot>> slots(soundGameplayItems.begin(), soundGameplayItems.end());
    for (grooble::Ref<Slot>& r : slots) {
        if (Slot* slot = r.Get()) slot->Hide();
        co_await grooble::WaitForSeconds(kResetSeconds);
        if (Slot* slot = r.Get(); slot && slot->CurrentCharacterItemController()) slot->OnReset();
    }
    resetting_ = false;
    reset_ = {};
    refreshFromReset_ = true;
    RebuildAfterReset();
    refreshFromReset_ = false;
}

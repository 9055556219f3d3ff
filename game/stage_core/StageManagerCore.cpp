/*
 * Keeps a row of slots sounding in step with one loop clock. SpawnSlots fills the slot list one
 * anchor at a time, and PlayAllMusic walks that list on a tick, restarting the performers the
 * current mode lets sound. The first performer placed starts the clock, and Stop ends it only when
 * none is left. A reset empties the slots one by one, then calls the derived class's rebuild, for
 * which ClearSlots and StartSpawn are the shared steps.
 */
#include "game/stage_core/StageManagerCore.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/services/GameAnalytics.h"
#include "game/stage_core/StagePerformerCore.h"
#include "game/stage_core/StageRecorder.h"

using namespace grooble;

void StageManagerCore::Start() {
    if (UIButton* b = resetButton.Get()) b->SetUpEvent([this] { OnClickResetButton(); }, true);
    Observer::Instance().AddObserver(ObserverKey::PREVIEW_MODE, {this, &StageManagerCore::OnPreviewMode});
    Observer::Instance().AddObserver(ObserverKey::PLAYALL_MODE, {this, &StageManagerCore::OnPlayAllMode});
}

// The bus holds plain pointers: a destroyed manager must not stay subscribed (a performer
// destroyed later broadcasts "PlayAllMode").
void StageManagerCore::OnDestroy() {
    Observer::Instance().RemoveObserver(ObserverKey::PREVIEW_MODE, {this, &StageManagerCore::OnPreviewMode});
    Observer::Instance().RemoveObserver(ObserverKey::PLAYALL_MODE, {this, &StageManagerCore::OnPlayAllMode});
}

void StageManagerCore::OnPreviewMode(const ObserverData&) {
    if (GameObject* g = bgPreviewObject.Get()) g->SetActive(true);
}

void StageManagerCore::OnPlayAllMode(const ObserverData&) {
    if (GameObject* g = bgPreviewObject.Get()) g->SetActive(false);
}

int StageManagerCore::GetCharacterCount() const {
    int n = 0;  // over the list itself: called on every placement and removal, no copy
    for (const Ref<StageSlotCore>& r : soundGameplayItems)
        if (StageSlotCore* s = r.Get(); s && !s->IsDestroyed() && s->Performer()) ++n;
    return n;
}

// A null anchor gives -1, even when a listed anchor has been destroyed and its Ref reads null too.
int StageManagerCore::AnchorIndex(const GameObject* anchor) const {
    for (size_t i = 0; i < transformsSoundGamePlay.size(); ++i)
        if (anchor && transformsSoundGamePlay[i].Get() == anchor) return int(i);
    return -1;
}

// The walk goes on past the first empty slot, because the content may stand further along. With
// slots empty, A, empty, a tap on A clears the second and returns null, while a tap on B returns
// the first.
StageSlotCore* StageManagerCore::TapWalk(const void* content) {
    StageSlotCore* firstEmpty = nullptr;
    for (StageSlotCore* slot : StageSlots()) {
        StagePerformerCore* c = slot->Performer();
        if (c && c->StandsFor(content)) {
            slot->ShowDefault(true, true);
            slot->OnReset();
            return nullptr;
        }
        if (!c && !firstEmpty && !slot->HeldLock()) firstEmpty = slot;
    }
    return firstEmpty;
}

void StageManagerCore::Play() {
    if (GetCharacterCount() == 1) PlayAllMusic();
}

void StageManagerCore::PlayAllMusic() {
    if (TimeCondition* clock = timeConditionReset.Get()) {
        clock->ReStartTiming(timeReset, true);
        clock->gameObject().SetActive(true);
    }
    if (StageRecorder* r = recorder.Get()) r->OnLoopTick();
    // Over the list itself: a tick runs in a fixed step and must not allocate.
    for (const Ref<StageSlotCore>& r : soundGameplayItems) {
        StageSlotCore* slot = r.Get();
        StagePerformerCore* c = slot && !slot->IsDestroyed() ? slot->Performer() : nullptr;
        if (!c) continue;
        // Normal mode skips muted performers; otherwise only a previewed one plays, whatever its
        // mute state.
        const bool sounds = playMusicMode == PlayMusicMode::Normal ? !c->IsMuted() : c->IsPreview();
        if (sounds) c->Play();
    }
}

void StageManagerCore::Stop() {
    if (GetCharacterCount() != 0) return;
    if (TimeCondition* clock = timeConditionReset.Get()) {
        clock->StopTiming();
        clock->gameObject().SetActive(false);
    }
}

void StageManagerCore::ChangePlayMusicMode(PlayMusicMode mode) {
    playMusicMode = mode;
    // Leaving preview only stores the mode; entering it silences the others at once, not at the
    // next tick.
    if (mode != PlayMusicMode::Preview) return;
    for (StageSlotCore* slot : StageSlots())
        if (StagePerformerCore* c = slot->Performer(); c && !c->IsPreview()) c->Pause();
}

void StageManagerCore::ClearSlots() {
    for (StageSlotCore* slot : StageSlots()) engine().Destroy(&slot->gameObject());
    // Emptied before Stop, which leaves the clock running unless the count is 0.
    soundGameplayItems.clear();
    Stop();
}

void StageManagerCore::StartSpawn(const Template* slotTemplate) {
    // A rebuild supersedes the spawn of an earlier one (both would fill the anchors) and, when
    // it comes from outside, a running reset (which would rebuild once more at its end).
    StopCoroutine(spawn_);
    spawn_ = {};
    if (!refreshFromReset_ && resetting_) {
        StopCoroutine(reset_);
        reset_ = {};
        resetting_ = false;
    }
    // A null template still ends the earlier spawn but starts none. The template is held by
    // pointer across the waits, so it must outlive the spawn.
    if (slotTemplate) spawn_ = StartCoroutine(SpawnSlots(slotTemplate, transformsSoundGamePlay));
}

// The anchors are taken by value, so a change to the member list between waits does not disturb
// the loop. A destroyed anchor is skipped but still costs its wait. With seven anchors the last
// slot comes about 6 x 0.2 = 1.2 s after the first.
Routine StageManagerCore::SpawnSlots(const Template* slotTemplate, std::vector<Ref<GameObject>> anchors) {
    for (Ref<GameObject>& anchor : anchors) {
        if (GameObject* a = anchor.Get()) {
            if (GameObject* copy = engine().Instantiate(*slotTemplate, a)) {
                copy->transform().SetLocalPosition({0, 0, 0});
                if (StageSlotCore* slot = SlotOf(*copy)) {
                    slot->manager = Ref<StageManagerCore>(this);
                    soundGameplayItems.emplace_back(slot);
                } else {
                    Log::Error("slot template " + slotTemplate->name + " has no slot component");
                }
            }
        }
        co_await WaitForSeconds(kSpawnSeconds);
    }
}

// A press while a reset runs is ignored: the running one already clears every slot.
void StageManagerCore::OnClickResetButton() {
    if (GetCharacterCount() > 0 && !resetting_) reset_ = StartCoroutine(ResetRoutine());
    // Reported on every press, also on an empty stage or during a reset.
    GameAnalytics::ClickReset(engine());
}

Routine StageManagerCore::ResetRoutine() {
    resetting_ = true;
    // A copy, since the list can change during the waits. Each Ref is read again after its wait
    // because the slot may be gone by then. Six slots take about 6 x 0.15 = 0.9 s.
    std::vector<Ref<StageSlotCore>> slots(soundGameplayItems.begin(), soundGameplayItems.end());
    for (Ref<StageSlotCore>& r : slots) {
        if (StageSlotCore* slot = r.Get()) slot->Hide();
        co_await WaitForSeconds(kResetSeconds);
        if (StageSlotCore* slot = r.Get(); slot && slot->Performer()) slot->OnReset();
    }
    // The reset is marked finished before the rebuild, so StartSpawn does not stop the coroutine
    // it is called from.
    resetting_ = false;
    reset_ = {};
    refreshFromReset_ = true;
    RebuildAfterReset();
    refreshFromReset_ = false;
}

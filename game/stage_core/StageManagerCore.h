// What the two stages' managers share: the row of slots, the one loop clock whose every tick
// restarts all sounding performers in the same fixed step (so on the same audio frame), the
// start and stop of that clock, the reset routine and the preview backdrop. A stage's manager
// derives from it and names its slot type (SlotOf); each slot it spawns holds a Ref back to it.
// Owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "game/foundation/CallBackObserver.h"
#include "game/foundation/TimeCondition.h"
#include "game/stage_core/PlayMusicMode.h"
#include "game/stage_core/StageSlotCore.h"
#include "game/ui/UIButton.h"

class StageRecorder;

class StageManagerCore : public grooble::Component {
public:
    static constexpr double kSpawnSeconds = 0.2;   // one slot appears every 0.2 s
    static constexpr double kResetSeconds = 0.15;  // one slot drops away every 0.15 s

    std::vector<grooble::Ref<grooble::GameObject>> transformsSoundGamePlay;  // anchors in use
    grooble::Ref<UIButton> resetButton;
    PlayMusicMode playMusicMode = PlayMusicMode::Normal;
    grooble::Ref<TimeCondition> timeConditionReset;  // the loop clock
    grooble::Ref<grooble::GameObject> bgPreviewObject;
    std::vector<grooble::Ref<StageSlotCore>> soundGameplayItems;  // every one found by SlotOf
    float timeReset = 0;                                          // seconds
    grooble::Ref<StageRecorder> recorder;                         // told of every tick, so a take begins on one

    // Only the placement that makes the count exactly 1 ticks at once; later ones wait.
    void Play();
    // A tick: the clock restarts from zero and every sounding performer starts its variation.
    void PlayAllMusic();
    // Stops and hides the loop clock once the stage is empty.
    void Stop();
    int GetCharacterCount() const;
    bool IsFull() const { return GetCharacterCount() == int(StageSlots().size()); }  // every slot taken
    void ChangePlayMusicMode(PlayMusicMode mode);

    // Live slots in order; the stage's manager gives them typed as Slots().
    std::vector<StageSlotCore*> StageSlots() const { return SlotsAs<StageSlotCore>(); }
    // The index of `anchor` among the anchors in use, or -1.
    int AnchorIndex(const grooble::GameObject* anchor) const;
    bool isResetting() const { return resetting_; }

protected:
    void Start() override;
    void OnDestroy() override;

    // The stage's own slot component on a spawned copy of its slot template, or null.
    virtual StageSlotCore* SlotOf(grooble::GameObject& copy) const = 0;
    // What the reset routine ends with: the stage's own rebuild.
    virtual void RebuildAfterReset() = 0;

    // The slot walk of a tap. `content` is compared by address with what each performer stands
    // for: the slot holding it is emptied (null), else the first empty slot not held for a
    // locked character is returned for the caller to fill, else null.
    StageSlotCore* TapWalk(const void* content);
    // Rebuild steps shared by both stages: every slot destroyed with its performer, then Stop.
    void ClearSlots();
    // Ends an earlier spawn and, unless the reset routine itself asks, a running reset; then
    // spawns `slotTemplate` on every anchor in order, one every kSpawnSeconds.
    void StartSpawn(const grooble::Template* slotTemplate);

    // The live slots as the stage's slot type: every listed slot is one, as SlotOf found it.
    template <class Slot>
    std::vector<Slot*> SlotsAs() const {
        std::vector<Slot*> out;
        out.reserve(soundGameplayItems.size());
        for (const auto& r : soundGameplayItems)
            if (StageSlotCore* s = r.Get(); s && !s->IsDestroyed()) out.push_back(static_cast<Slot*>(s));
        return out;
    }

private:
    void OnClickResetButton();
    void OnPreviewMode(const grooble::ObserverData& data);
    void OnPlayAllMode(const grooble::ObserverData& data);
    grooble::Routine SpawnSlots(const grooble::Template* slotTemplate,
                                std::vector<grooble::Ref<grooble::GameObject>> anchors);
    grooble::Routine ResetRoutine();

    bool resetting_ = false;
    bool refreshFromReset_ = false;
    grooble::RoutineHandle spawn_;
    grooble::RoutineHandle reset_;
};

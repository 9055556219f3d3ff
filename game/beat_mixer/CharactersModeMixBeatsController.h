// The Mix Beats stage's manager: the shared stage core (StageManagerCore: slots, loop clock,
// reset, preview backdrop) with a fixed slot template and one layout, no level, and a placing
// tap that returns nothing (the palette entry reads the outcome from the slots). Its slots are
// SoundMixItems. One per game scene, reached through
// SceneSingleton<CharactersModeMixBeatsController>. Owned by its GameObject; main thread only.
#pragma once
#include "game/stage_core/StageManagerCore.h"
#include <vector>

class SoundMixItem;
struct CharactersMixInfo;

class CharactersModeMixBeatsController : public StageManagerCore {
public:
    static constexpr float kLoopSeconds = 5;  // the mode's fixed loop length

    const grooble::Template* soundMixObject = nullptr;  // the slot template

    // Loop length and the clock's completion action (replacing any earlier one); no log line.
    void OnSetTimeResetPlay(float time);
    // Every slot destroyed with its performer, the clock stopped, fresh slots one every 0.2 s.
    void OnRefresh();
    void AssignMusic(const CharactersMixInfo* currentData, DraggableComponent* draggableItem);
    // Closing: the rebuild's clearing steps without new slots; spawn and reset routines end.
    void ClearStage();
    // Live slots in order (for the screens, state dumps and tests).
    std::vector<SoundMixItem*> Slots() const;

protected:
    StageSlotCore* SlotOf(grooble::GameObject& copy) const override;
    void RebuildAfterReset() override { OnRefresh(); }
};

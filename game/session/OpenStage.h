// The open stage seen one way for the music stage and Mix Beats: which kind and level, its
// slots with their performers, lock and character (or monster), the reset button and whether
// it is still settling. Read by the stage keys, the screen in words, the state dump, sharing
// and the back key, so none of them works out "which stage is open" on its own. A value made
// afresh on every call; its pointers are good for that call only. Main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/stage_core/MixCode.h"

class StagePerformerCore;
class SlotAdLock;
class LoadLevelController;
class GamePlayModeMixBeats;
struct GroobleLevelItem;
struct CharactersMixInfo;
class TimeCondition;
class UIButton;

struct OpenStageSlot {
    grooble::GameObject* slot = nullptr;
    StagePerformerCore* performer = nullptr;      // null: empty
    bool configured = false;                      // the performer knows its character; the ids below are set
    SlotAdLock* lock = nullptr;                   // held for a locked character
    const GroobleLevelItem* character = nullptr;  // the music stage's performer
    const CharactersMixInfo* monster = nullptr;   // Mix Beats' performer
    std::string configId;                         // the character's id, or the monster's
    std::string beat;                             // Mix Beats: the monster's beat id
    std::string name;                             // as the screen in words says it
};

struct OpenStage {
    mix_code::StageKind kind = mix_code::StageKind::Music;
    std::string level{};  // the level's modeId; mix_code::kBeatsLevel for Mix Beats; empty while none is loaded
    std::string place{};  // "Sunny Park", "Mix Beats"
    std::vector<OpenStageSlot> slots{};
    UIButton* reset = nullptr;
    TimeCondition* loopClock = nullptr;
    bool preview = false;  // the stage is in preview (solo) mode
    bool resetting = false;
    bool settling = false;  // resetting, or slots still appearing one by one
    // Leaves for the home menu as the stage's own close or back button does.
    std::function<void()> leave{};
};

// Mix Beats when it is open, else the music stage when its screen is open, else none.
std::optional<OpenStage> FindOpenStage(grooble::Engine& engine);
// The same view of one stage, open or not.
OpenStage OpenStageOf(LoadLevelController& stage);
OpenStage OpenStageOf(GamePlayModeMixBeats& beats);

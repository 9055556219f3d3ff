#include "game/stage/MusicGameplayManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage/LevelAsset.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/stage/StageManagerCore.inl"

using namespace grooble;

template class StageManagerCore<SoundGameplayItem>;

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

void MusicGameplayManager::OnSetTimeResetPlay(float time) {
    Log::Info("OnSetTimeResetPlay" + DecimalText(time));
    timeReset = time;
    if (TweenAnimation* a = _animation.Get()) a->duration = time;
    if (TimeCondition* clock = timeConditionReset.Get()) clock->OnAddListener([this] { PlayAllMusic(); });
}

bool MusicGameplayManager::AssignMusic(const GroobleLevelItem* currentData, DraggableComponent* draggableItem) {
    return AssignWalk(currentData, draggableItem);
}

void MusicGameplayManager::OnRefresh(const LevelAsset* levelData) {
    _levelData = levelData;
    if (StageRecorder* r = recorder.Get(); r && levelData) r->levelName = levelData->title;
    ClearSlots();
    const bool form2 = levelData && levelData->isUsingForm2;
    transformsSoundGamePlay = form2 ? transformsGamePlayForm2 : transformsGamePlayForm1;
    for (auto& g : layoutForm1)
        if (g) g->SetActive(!form2);
    for (auto& g : layoutForm2)
        if (g) g->SetActive(form2);
    StartSpawn(levelData ? levelData->itemSound : nullptr);
}

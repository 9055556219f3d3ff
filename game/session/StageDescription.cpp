#include "game/session/StageDescription.h"

#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/menus/LoadingPresenter.h"
#include "game/monsters/DataMix.h"
#include "game/monster_mixer/GamePlayModeMixMonsters.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage_core/GroobleLevelItem.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage/SoundGameplayItem.h"

using namespace grooble;

namespace {

std::string FreeSlots(int n) {
    if (n == 0) return "No free slots.";
    return std::to_string(n) + (n == 1 ? " free slot." : " free slots.");
}

template <class Manager, class Name>
void AddPerformers(const Manager& manager, StageWords& out, Name name) {
    int index = 0;
    for (auto* slot : manager.Slots()) {
        ++index;
        ++out.slots;
        auto* p = slot->CurrentCharacterItemController();
        if (!p || !p->Config()) continue;
        out.performers.push_back({index, name(*p->Config()), p->IsMuted(), p->IsPreview()});
    }
}

template <class Manager>
bool Settling(const Manager& manager) {
    return manager.isResetting() || manager.Slots().size() < manager.transformsSoundGamePlay.size();
}

}  // namespace

std::string DescribeStage(const StageWords& stage) {
    std::string s = stage.place + " stage";
    if (stage.performers.empty()) return s + ", empty: " + FreeSlots(stage.slots);
    s += ":";
    for (size_t i = 0; i < stage.performers.size(); ++i) {
        const StagePerformerWords& p = stage.performers[i];
        s += (i ? "; slot " : " slot ") + std::to_string(p.slot) + " " + p.name;
        if (p.muted) s += ", muted";
        if (p.solo) s += ", solo";
    }
    return s + ". " + FreeSlots(stage.slots - int(stage.performers.size()));
}

std::string DescribeScreen(Engine& e) {
    if (auto* loading = e.FindObjectOfType<LoadingPresenter>(); loading && loading->phase() != LoadingPresenter::Phase::Done)
        return "Loading.";
    if (auto* beats = e.FindObjectOfType<GamePlayModeMixBeats>()) {
        StageWords w;
        w.place = "Mix Beats";
        if (auto* m = beats->modeMixBeatsController.Get())
            AddPerformers(*m, w, [](const CharactersMixInfo& c) { return c.soundID + " monster"; });
        return DescribeStage(w);
    }
    if (auto* stage = e.FindObjectOfType<LoadLevelController>()) {
        StageWords w;
        if (auto* m = stage->musicGameplayManager.Get()) {
            w.place = m->_levelData ? m->_levelData->title : "Music";
            AddPerformers(*m, w, [](const GroobleLevelItem& c) { return c.name.empty() ? c.id : c.name; });
        }
        return DescribeStage(w);
    }
    if (e.FindObjectOfType<GamePlayModeMixMonsters>()) return "Mix Monsters: build a monster part by part.";
    return "Home menu: choose a level, Mix Monsters or Mix Beats.";
}

bool ScreenSettling(Engine& e) {
    if (auto* beats = e.FindObjectOfType<GamePlayModeMixBeats>())
        if (auto* m = beats->modeMixBeatsController.Get()) return Settling(*m);
    if (auto* stage = e.FindObjectOfType<LoadLevelController>())
        if (auto* m = stage->musicGameplayManager.Get()) return Settling(*m);
    return false;
}

/*
 * Puts the open screen into English sentences. WordsOf reduces an OpenStage to plain values,
 * DescribeStage turns those into text without needing the engine, and DescribeScreen chooses the
 * subject, with loading tested ahead of any stage.
 */
#include "game/session/StageDescription.h"

#include "game/menus/LoadingPresenter.h"
#include "game/monster_mixer/GamePlayModeMixMonsters.h"
#include "game/session/OpenStage.h"
#include "game/stage_core/StagePerformerCore.h"

using namespace grooble;

namespace {

std::string FreeSlots(int n) {
    if (n == 0) return "No free slots.";
    return std::to_string(n) + (n == 1 ? " free slot." : " free slots.");
}

StageWords WordsOf(const OpenStage& stage) {
    StageWords w;
    w.place = stage.place;
    for (size_t i = 0; i < stage.slots.size(); ++i) {
        ++w.slots;
        const OpenStageSlot& s = stage.slots[i];
        // Such a slot is counted in `slots` but not listed, so the text reports it as free even if
        // a performer is there without its character.
        if (!s.configured) continue;
        w.performers.push_back({int(i) + 1, s.name, s.performer->IsMuted(), s.performer->IsPreview()});
    }
    return w;
}

}  // namespace

// Seven slots with one muted performer named Bell in slot 2 give "Sunny Park stage: slot 2 Bell,
// muted. 6 free slots."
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
    if (auto* loading = e.FindObjectOfType<LoadingPresenter>();
        loading && loading->phase() != LoadingPresenter::Phase::Done)
        return "Loading.";
    if (const std::optional<OpenStage> stage = FindOpenStage(e)) return DescribeStage(WordsOf(*stage));
    if (e.FindObjectOfType<GamePlayModeMixMonsters>()) return "Mix Monsters: build a monster part by part.";
    // The fallback when none of the screens tested above is found.
    return "Home menu: choose a level, Mix Monsters or Mix Beats.";
}

bool ScreenSettling(Engine& e) {
    const std::optional<OpenStage> stage = FindOpenStage(e);
    return stage && stage->settling;
}

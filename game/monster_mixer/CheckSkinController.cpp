/*
 * Compares the skins of each step's skeleton with the choices of that step and logs the skins that
 * no choice names.
 */
#include "game/monster_mixer/CheckSkinController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonData.h"

using namespace grooble;

void CheckSkinController::CheckSkin() {
    if (!dataModeMixMonsters) return;
    const auto& steps = dataModeMixMonsters->dataParts;
    // Skeletons and steps pair up by index and the shorter list ends the check: with 5 skeletons
    // and 6 steps, the sixth step is not looked at. A null skeleton keeps its place, so the later
    // pairs do not shift.
    for (size_t i = 0; i < skeletonDataAssets.size() && i < steps.size(); ++i) {
        if (!skeletonDataAssets[i]) continue;
        const DataPartCharacter& step = steps[i];
        for (const Skin& skin : skeletonDataAssets[i]->skins()) {
            const bool chosen = std::any_of(step.partsDataDecor.begin(), step.partsDataDecor.end(),
                                            [&](const PartElementData& c) { return c.partName == skin.name(); });
            if (!chosen) Log::Info("Miss skin: " + skin.name() + " on part " + step.partDataMain.partName);
        }
    }
}

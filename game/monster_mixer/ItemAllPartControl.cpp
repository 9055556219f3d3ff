/*
 * Dresses the displays of a Body choice: finds the base monster by the choice's name and gives
 * each display the skin listed for its part type.
 */
#include "game/monster_mixer/ItemAllPartControl.h"

#include "game/foundation/SceneSingleton.h"
#include "game/monsters/DataInfoBaseMonsters.h"
#include "game/stage_core/DataController.h"

using namespace grooble;

void ItemAllPartControl::OnSetDataPart() {
    auto* data = DesignPattern::SceneSingleton<DataController>::Instance();
    const DataAnimInfo* info = data ? data->OnGetDataInfoBaseMonsters(dataInit.partName) : nullptr;
    if (!info) return;  // the lookup has logged it; the displays keep the template's look
    for (const Ref<PartCharactersMixDisplay>& d : partCharactersMixDisplays) {
        PartCharactersMixDisplay* display = d.Get();
        if (!display) continue;
        // A type missing from the table leaves its display unchanged; for one listed twice, the
        // later skin is applied last.
        for (const PartInfo& part : info->dataParts)
            if (part.partType == display->type) display->OnChangeSkin(part.skinName);
    }
}

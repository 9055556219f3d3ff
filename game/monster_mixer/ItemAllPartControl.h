// The picker item of the Body step: previews a whole base monster (its look from the
// base-monster table, part type by part type) and plays no sound when tapped. Owned by its
// GameObject; created and destroyed per visit of the Body step; main thread only.
#pragma once
#include "game/monster_mixer/ItemPartControl.h"

class ItemAllPartControl : public ItemPartControl {
public:
    void OnSetDataPart() override;
    void OnClickSoundHandler() override {}
};

// A Mix Beats palette entry: one saved monster shown by a small monster display inside a
// draggable icon. A tap on the resting icon, or a drop on a free slot, puts the monster on
// stage; the icon hides while the monster is there and comes back when its slot lets it go.
// Made and destroyed by GamePlayModeMixBeats; owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "game/monsters/DataMix.h"
#include "game/monsters/PartCharactersMixDisplay.h"
#include "game/ui/DraggableComponent.h"
#include "game/ui/UIButton.h"

class ItemCharacterMix : public grooble::Component {
public:
    grooble::Ref<UIButton> btnClick;  // on the icon: the tap target
    grooble::Ref<DraggableComponent> iconDrag;
    std::vector<grooble::Ref<PartCharactersMixDisplay>> partCharactersMixDisplay;
    const CharactersMixInfo* charactersMixInfo = nullptr;

    // Stores the monster and dresses the entry's display from it, without animation.
    void OnInit(const CharactersMixInfo* info);
    bool isOnStage() const;  // the icon is hidden

    void OnClickItem();
    void OnExitDragHandler();
    void OnDropFillObjectHandler(grooble::GameObject* objectFill);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
};

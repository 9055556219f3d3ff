// A Mix Beats palette entry: one saved monster shown by a small monster display inside a
// draggable icon. A tap on the resting icon, or a drop on a free slot, puts the monster on
// stage; the icon hides while the monster is there and comes back when its slot lets it go.
// The displays are posed only while the palette shows the entry (SetShown): a palette of
// thousands animates and holds the skeletons of the few rows in sight.
// Made and destroyed by GamePlayModeMixBeats; owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "game/monsters/DataMix.h"
#include "game/monsters/PartCharactersMixDisplay.h"
#include "engine/core/Subscription.h"
#include "game/ui/DraggableComponent.h"
#include "game/ui/UIButton.h"

class ItemCharacterMix : public grooble::Component {
public:
    grooble::Ref<UIButton> btnClick;  // on the icon: the tap target
    grooble::Ref<DraggableComponent> iconDrag;
    std::vector<grooble::Ref<PartCharactersMixDisplay>> partCharactersMixDisplay;
    // The displays' parents (the icon's and the greyed one's), inactive while not shown.
    std::vector<grooble::Ref<grooble::GameObject>> displayStands;
    const CharactersMixInfo* charactersMixInfo = nullptr;

    static constexpr const char* kPropSlot = "prop";
    static constexpr const char* kPropPrefix = "prop_";

    // Stores the monster; a shown entry is dressed from it at once, without animation, holding
    // its beat's prop.
    void OnInit(const CharactersMixInfo* info);
    // Shown: the displays are built, dressed in the monster and posed every frame. Hidden: they
    // neither update nor hold a pose, and the tile is not drawn.
    void SetShown(bool shown);
    bool isShown() const { return shown_; }
    bool isOnStage() const;  // the icon is hidden
    bool isResting() const;  // the icon sits in its cell (not dragged, not springing back)

    void OnClickItem();
    void OnExitDragHandler();
    void OnDropFillObjectHandler(grooble::GameObject* objectFill);

protected:
    void Start() override;

private:
    grooble::Subscription exitDragSub_, dropFillSub_;
    void Dress();
    void ShowBeatProp(const std::string& beat);
    bool shown_ = false;
};

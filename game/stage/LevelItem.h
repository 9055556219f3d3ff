// A palette entry: one character's coloured, draggable icon over its greyed icon, and the ad
// lock overlay. A tap on the icon places the character in the first free slot, a drag onto a
// slot places it there, a tap on the greyed entry takes it back. Owned by its GameObject (made
// and destroyed by LoadLevelController); main thread only.
#pragma once
#include "engine/core/Object.h"
#include "engine/core/Subscription.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "game/ui/DraggableComponent.h"
#include "game/ui/UIButton.h"

struct GroobleLevelItem;

class LevelItem : public UIButton {
public:
    static constexpr const char* kRewardPlacement = "reward_ads";

    grooble::Ref<DraggableComponent> iconOn;
    grooble::Ref<grooble::Image> iconOff;
    const GroobleLevelItem* currentData = nullptr;
    grooble::Ref<UIButton> btnClickAds;

    void Setup(const GroobleLevelItem* itemData);
    // true = available (coloured icon shown), false = on stage (greyed icon drawn).
    void OnChangeOnOff(bool value);
    bool isAvailable() const { return available_; }
    bool isLocked() const;

    void OnClickItem();
    void OnClickItemDrag();
    void OnDragHandler(grooble::PointerEventData& eventData, bool dropped);
    void OnExitDragHandler();
    void OnDropFillObjectHandler(grooble::GameObject* objectFill);
    void OnClickAdsHandler();
    void OnRewardCallBack();

protected:
    void Start() override;

private:
    void RefuseWhenFull(const class MusicGameplayManager& manager);
    void FocusNextFree(grooble::GameObject& placedIcon);

    bool available_ = true;
    grooble::Subscription endDragSub_, exitDragSub_, dropFillSub_;
};

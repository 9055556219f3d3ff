// A slot held for an ad-locked character that a shared or kept mix put there, for a player
// who has not unlocked it: the slot shows the lock with the ad button and stays out of the
// tap's slot walk. Watching the rewarded ad unlocks the character the usual way (its palette
// entry's reward) and places it in this slot; a drop of another character on the slot, a
// reset or a rebuild lets the hold go. `entry` is the slot as the mix lists it, so sharing
// again keeps the character. Made by MixShare under the slot from kTemplate; owned by its GameObject; main
// thread only.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "game/stage_core/MixCode.h"
#include "game/ui/UIButton.h"

class SlotAdLock : public grooble::Component {
public:
    static constexpr const char* kRewardPlacement = "reward_ads";
    static constexpr const char* kTemplate = "Assets/Stage/SlotAdLock.prefab";  // root "AdLock"

    grooble::Ref<UIButton> btnAds;
    mix_code::MixSlot entry;
    std::string characterId;  // for the analytics events
    // The palette's reward for the character, then its placement in the held slot.
    std::function<void()> onRewarded;

    void OnClickAdsHandler();

protected:
    void Start() override;
};

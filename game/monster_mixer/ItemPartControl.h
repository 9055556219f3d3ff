// One item of the Mix Monsters part picker: previews its choice with skeleton displays, shows
// the picked / not picked frame, reports a tap to the mode and plays one of six "Select" sounds.
// An ad-locked choice carries an ad button laid over the WHOLE item (so no edge of a locked item
// can be picked); a granted rewarded ad ("unlock_part") stores 1 under the choice's name in the
// preference store and hides the button for good. Created, reused (object pool) and disposed
// by GamePlayModeMixMonsters; owned by its GameObject; main thread only.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/monsters/PartCharactersMixDisplay.h"
#include "game/ui/UIButton.h"

class ItemPartControl : public grooble::Component {
public:
    static constexpr const char* kRewardPlacement = "unlock_part";
    static constexpr int kSelectSounds = 6;  // "Select1" .. "Select6"

    grooble::Ref<grooble::Image> image;     // the frame
    grooble::Ref<grooble::Image> iconItem;  // the Beat step's picture: the choice's iconOn when it has one
    grooble::Ref<UIButton> btnClickAds;
    grooble::Ref<UIButton> btnSelectItemPart;
    std::vector<grooble::Ref<PartCharactersMixDisplay>> partCharactersMixDisplays;
    // 0: the frame of the picked choice; 1: the frame of every other choice.
    std::array<const grooble::Sprite*, 2> partSpritesSelected{};
    grooble::Ref<grooble::AudioSource> audioSource;  // not used by the code
    bool isShowHint = false;                         // not used by the code
    grooble::Ref<grooble::Text> txtName;             // shows the choice's name (optional)
    PartElementData dataInit;
    std::function<void(const PartElementData&)> partSelectCallback;

    void OnInitItemPart(const PartElementData& partData, std::function<void(const PartElementData&)> callback);
    void OnSelectAndUnItemPart(const std::string& partSelection);
    bool isLocked() const;

    virtual void OnSelectItemPart();
    virtual void OnClickSoundHandler();
    virtual void OnSetDataPart();

protected:
    void Start() override;

private:
    void OnClickAds();
    void OnRewardAdsItem();
};

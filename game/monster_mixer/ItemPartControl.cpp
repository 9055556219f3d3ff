/*
 * Binds a picker item to one choice and routes its two buttons. OnInitItemPart stores the choice
 * and callback, sets the lock, then calls the virtual OnSetDataPart for the preview. A select tap
 * hands dataInit to the callback and then plays a sound; the ad button leads through a rewarded ad
 * to a stored unlock.
 */
#include "game/monster_mixer/ItemPartControl.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/SpriteRegistry.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"
#include "game/services/MaxAdsManager.h"

using namespace grooble;

// The handlers read dataInit when tapped, so they need no rewiring when a pooled item gets another
// choice.
void ItemPartControl::Start() {
    if (UIButton* ads = btnClickAds.Get()) ads->SetUpEvent([this] { OnClickAds(); }, true);
    if (UIButton* select = btnSelectItemPart.Get()) select->SetUpEvent([this] { OnSelectItemPart(); }, true);
}

void ItemPartControl::OnInitItemPart(const PartElementData& partData,
                                     std::function<void(const PartElementData&)> callback) {
    dataInit = partData;
    partSelectCallback = std::move(callback);
    gameObject().SetName(partData.partName);
    if (Text* name = txtName.Get()) name->SetText(partData.partName);
    // Set both ways on each call, since a reused item may still show the button of its former
    // choice.
    if (UIButton* ads = btnClickAds.Get())
        ads->gameObject().SetActive(partData.isActiveAds && !PlayerPrefs::Of(engine()).HasKey(partData.partName));
    OnSetDataPart();
}

// The ad button's own active flag is the lock state; an item without that button counts as
// unlocked.
bool ItemPartControl::isLocked() const {
    UIButton* ads = btnClickAds.Get();
    return ads && ads->gameObject().activeSelf();
}

void ItemPartControl::OnSelectAndUnItemPart(const std::string& partSelection) {
    if (Image* frame = image.Get()) frame->sprite = partSpritesSelected[dataInit.partName == partSelection ? 0 : 1];
}

void ItemPartControl::OnSetDataPart() {
    // A choice with its own picture (a beat's badge) shows it instead of the step's icon.
    if (Image* icon = iconItem.Get(); icon && !dataInit.iconOn.empty()) {
        auto* sprites = engine().GetSubsystem<SpriteRegistry>();
        // The fallback text is switched off only once a sprite is found, so a missing picture
        // still leaves something to read.
        if (const Sprite* own = sprites ? sprites->Find(dataInit.iconOn) : nullptr) {
            icon->sprite = own;
            if (Text* fallback = icon->gameObject().GetComponent<Text>()) fallback->SetEnabled(false);
        }
    }
    for (const Ref<PartCharactersMixDisplay>& d : partCharactersMixDisplays)
        if (PartCharactersMixDisplay* display = d.Get()) display->OnChangeSkin(dataInit.partName);
}

void ItemPartControl::OnSelectItemPart() {
    if (partSelectCallback) partSelectCallback(dataInit);
    OnClickSoundHandler();
}

void ItemPartControl::OnClickSoundHandler() {
    // The upper bound is exclusive, so Range(1, 7) gives 1 to 6.
    const int n = engine().random().Range(1, kSelectSounds + 1);
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance())
        sound->PlaySound("Select" + std::to_string(n), 1);
}

void ItemPartControl::OnClickAds() {
    // The reward arrives later, when the item may already be destroyed; the callback then does
    // nothing.
    Ref<ItemPartControl> self(this);
    if (auto* ads = DesignPattern::SceneSingleton<MaxAdsManager>::Instance())
        ads->OnShowRewardAds(
            [self] {
                if (self.IsAlive()) self->OnRewardAdsItem();
            },
            nullptr, kRewardPlacement);
}

void ItemPartControl::OnRewardAdsItem() {
    PlayerPrefs& prefs = PlayerPrefs::Of(engine());
    // OnInitItemPart only asks whether this key exists, so the choice comes up unlocked on later
    // visits.
    prefs.SetInt(dataInit.partName, 1);
    prefs.Save();
    if (UIButton* ads = btnClickAds.Get()) ads->gameObject().SetActive(false);
}

/*
 * Carries a palette entry between available, on stage and locked behind an ad. Setup fills it from
 * the level data, and Start binds the taps and the drag events. Taps go through
 * MusicGameplayManager, which finds the slot, while a drop goes straight to the slot under it.
 * Either way OnChangeOnOff then switches the two pictures. The lock is the ad button's own active
 * state, derived from a PlayerPrefs key that is the character's id.
 */
#include "game/stage/LevelItem.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/KeyboardFocus.h"
#include "game/foundation/SceneSingleton.h"
#include "game/stage_core/GroobleLevelItem.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/services/GameAnalytics.h"
#include "game/services/MaxAdsManager.h"
#include "game/ui/RefuseShake.h"

using namespace grooble;

void LevelItem::Setup(const GroobleLevelItem* itemData) {
    currentData = itemData;
    // The builder's stand-in colour only shows while there is no picture: icons are drawn in
    // their own colours, and the greyed picture is already the desaturated look.
    auto show = [](Image* img, const Sprite* s) {
        if (!img) return;
        img->sprite = s;
        if (s) img->color = Color::White();
    };
    if (DraggableComponent* icon = iconOn.Get())
        show(icon->GetComponent<Image>(), itemData ? itemData->iconOn : nullptr);
    show(iconOff.Get(), itemData ? itemData->iconOff : nullptr);
    OnChangeOnOff(true);
    // The overlay shows for an ad character whose id is not yet a key in the prefs.
    // OnRewardCallBack writes that key, so an unlocked character stays unlocked the next time the
    // palette is built.
    if (UIButton* ads = btnClickAds.Get())
        ads->gameObject().SetActive(itemData && itemData->isAds && !PlayerPrefs::Of(engine()).HasKey(itemData->id));
}

bool LevelItem::isLocked() const {
    // Reads the overlay itself, so there is no second flag to keep in step. An entry without the
    // button counts as unlocked.
    UIButton* ads = btnClickAds.Get();
    return ads && ads->gameObject().activeSelf();
}

void LevelItem::OnChangeOnOff(bool value) {
    available_ = value;
    // The coloured icon is switched off as a whole object, but the greyed one loses just its
    // Image: its object stays active and its transform still marks the icon's resting place.
    if (DraggableComponent* icon = iconOn.Get()) icon->gameObject().SetActive(value);
    if (Image* off = iconOff.Get()) off->SetEnabled(!value);
}

void LevelItem::Start() {
    SetUpEvent([this] { OnClickItem(); }, true);
    if (DraggableComponent* icon = iconOn.Get()) {
        if (auto* b = icon->GetComponent<UIButton>()) b->SetUpEvent([this] { OnClickItemDrag(); }, true);
        endDragSub_ = icon->OnEndDragHandler.Listen(this, &LevelItem::OnDragHandler);
        exitDragSub_ = icon->OnExitDragHandler.Listen(this, &LevelItem::OnExitDragHandler);
        dropFillSub_ = icon->OnDropFillObjectHandler.Listen(this, &LevelItem::OnDropFillObjectHandler);
    }
    if (UIButton* ads = btnClickAds.Get()) ads->SetUpEvent([this] { OnClickAdsHandler(); }, true);
}

void LevelItem::OnClickItemDrag() {
    DraggableComponent* icon = iconOn.Get();
    Image* off = iconOff.Get();
    if (!icon || !off) return;
    const Vec3 a = icon->transform().position();
    const Vec3 b = off->transform().position();
    // At rest the icon lies exactly on the greyed picture, so any difference in position means it
    // is being dragged and this click must not place it as well.
    if (a.x != b.x || a.y != b.y || a.z != b.z) return;  // in the middle of a drag
    auto* manager = DesignPattern::SceneSingleton<MusicGameplayManager>::Instance();
    if (!manager) return;
    if (manager->AssignMusic(currentData, icon)) {
        OnChangeOnOff(false);
        FocusNextFree(icon->gameObject());
    } else {
        // A false result covers both a performer taken back and a stage with no room, so the
        // manager is asked which it was.
        RefuseWhenFull(*manager);
    }
}

// The keyboard's Enter placed this character: its icon greys out, and a second Enter on the
// greyed entry would take it back. The focus goes on to the next free character instead.
void LevelItem::FocusNextFree(GameObject& placedIcon) {
    auto* focus = engine().GetSubsystem<KeyboardFocus>();
    GameObject* palette = gameObject().parent();
    // Focus moves only if it was on the icon just placed, so a mouse tap leaves a focus elsewhere
    // alone.
    if (!focus || !palette || focus->focused() != &placedIcon) return;
    const auto& entries = palette->children();
    size_t self = 0;
    while (self < entries.size() && entries[self].get() != &gameObject()) ++self;
    // Goes once round the palette, starting after this entry and leaving it out: with 5 entries
    // and self at 3, it tries 4, 0, 1, 2. If none is free, the focus stays where it was.
    for (size_t step = 1; step < entries.size(); ++step) {
        auto* next = entries[(self + step) % entries.size()]->GetComponent<LevelItem>();
        if (!next || !next->isAvailable() || next->isLocked() || !next->iconOn) continue;
        GameObject& target = next->iconOn->gameObject();
        if (!target.activeInHierarchy()) continue;
        focus->SetFocus(&target, false);
        return;
    }
}

void LevelItem::OnClickItem() {
    if (auto* manager = DesignPattern::SceneSingleton<MusicGameplayManager>::Instance()) {
        // Comes before the switch back to available: while the coloured icon is inactive,
        // RefuseWhenFull does not shake it.
        if (!manager->AssignMusic(currentData, iconOn.Get())) RefuseWhenFull(*manager);
    }
    OnChangeOnOff(true);
}

void LevelItem::RefuseWhenFull(const MusicGameplayManager& manager) {
    // A tap that took its performer back has just freed a slot: only a full stage refuses.
    if (!manager.IsFull()) return;
    if (DraggableComponent* icon = iconOn.Get(); icon && icon->gameObject().activeInHierarchy())
        RefuseShake::On(icon->gameObject());
}

void LevelItem::OnDragHandler(PointerEventData&, bool dropped) {
    if (dropped) OnChangeOnOff(false);
}

void LevelItem::OnExitDragHandler() { OnChangeOnOff(true); }

void LevelItem::OnDropFillObjectHandler(GameObject* objectFill) {
    if (!objectFill) return;
    // The drop may land on a child of the slot, hence the search through its parents. Greying the
    // entry is left to OnDragHandler, which is told whether the drag was dropped.
    if (auto* slot = objectFill->GetComponentInParent<SoundGameplayItem>()) slot->AssignItem(currentData, iconOn.Get());
}

void LevelItem::OnClickAdsHandler() {
    // The palette may be cleared while the ad is showing, and that destroys this entry. The
    // callback holds a Ref and does nothing once the entry is gone.
    Ref<LevelItem> self(this);
    if (auto* ads = DesignPattern::SceneSingleton<MaxAdsManager>::Instance())
        ads->OnShowRewardAds(
            [self] {
                if (self.IsAlive()) self->OnRewardCallBack();
            },
            nullptr, kRewardPlacement);
    GameAnalytics::ClickReward(engine(), currentData ? currentData->id : std::string());
}

void LevelItem::OnRewardCallBack() {
    const std::string id = currentData ? currentData->id : std::string();
    PlayerPrefs& prefs = PlayerPrefs::Of(engine());
    prefs.SetInt(id, 1);
    // Written out at once, so that the reward does not depend on a later save.
    prefs.Save();
    if (UIButton* ads = btnClickAds.Get()) ads->gameObject().SetActive(false);
    GameAnalytics::CompleteReward(engine(), id);
}

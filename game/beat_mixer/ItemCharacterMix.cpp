#include "game/beat_mixer/ItemCharacterMix.h"

#include "engine/core/GameObject.h"
#include "engine/skeleton/Skeleton.h"
#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/foundation/SceneSingleton.h"
#include "game/ui/RefuseShake.h"

using namespace grooble;

// Bound at Start: the template sets the fields after adding the component.
void ItemCharacterMix::Start() {
    if (UIButton* b = btnClick.Get()) b->SetUpEvent([this] { OnClickItem(); }, true);
    if (DraggableComponent* icon = iconDrag.Get()) {
        icon->OnExitDragHandler.AddListener(this, &ItemCharacterMix::OnExitDragHandler);
        icon->OnDropFillObjectHandler.AddListener(this, &ItemCharacterMix::OnDropFillObjectHandler);
        subscribed_ = true;
    }
}

void ItemCharacterMix::OnDestroy() {
    if (DraggableComponent* icon = iconDrag.Get(); icon && subscribed_) {
        icon->OnExitDragHandler.RemoveListener(this, &ItemCharacterMix::OnExitDragHandler);
        icon->OnDropFillObjectHandler.RemoveListener(this, &ItemCharacterMix::OnDropFillObjectHandler);
    }
}

void ItemCharacterMix::OnInit(const CharactersMixInfo* info) {
    charactersMixInfo = info;
    if (!info) return;
    FillMonsterDisplay(partCharactersMixDisplay, *info, nullptr);
    ShowBeatProp(info->soundID);
}

// The resting icon holds what its beat plays, as its dance does ("prop_<beat>" on the body's
// "prop" slot); a beat without a prop shows none.
void ItemCharacterMix::ShowBeatProp(const std::string& beat) {
    for (const Ref<PartCharactersMixDisplay>& d : partCharactersMixDisplay) {
        if (!d || d->type != ObjectState::Body) continue;
        SkeletonGraphic* g = d->skeletonGraphic.Get();
        Skeleton* skeleton = g ? g->skeleton() : nullptr;
        if (!skeleton) continue;
        const int slot = skeleton->data().FindSlot(kPropSlot);
        if (slot >= 0) skeleton->SetAttachment(slot, skeleton->data().AttachmentNameId(kPropPrefix + beat));
    }
}

bool ItemCharacterMix::isOnStage() const {
    DraggableComponent* icon = iconDrag.Get();
    return icon && !icon->gameObject().activeSelf();
}

void ItemCharacterMix::OnClickItem() {
    UIButton* button = btnClick.Get();
    DraggableComponent* icon = iconDrag.Get();
    if (!button || !icon) return;
    const Transform& t = button->transform();
    // Resting in its place (a rect's local x and y are its anchored position here).
    if (t.anchoredPosition.x != 0 || t.anchoredPosition.y != 0 || t.localPosition.z != 0) return;
    auto* manager = DesignPattern::SceneSingleton<CharactersModeMixBeatsController>::Instance();
    if (!manager) return;
    manager->AssignMusic(charactersMixInfo, icon);
    for (SoundMixItem* slot : manager->Slots())
        if (CharacterMixController* c = slot->CurrentCharacterItemController(); c && c->EqualConfig(charactersMixInfo)) {
            icon->gameObject().SetActive(false);
            return;
        }
    // Not placed: every slot is taken by another monster.
    if (manager->IsFull()) RefuseShake::On(button->gameObject());
}

void ItemCharacterMix::OnExitDragHandler() {
    if (DraggableComponent* icon = iconDrag.Get()) icon->gameObject().SetActive(true);
}

void ItemCharacterMix::OnDropFillObjectHandler(GameObject* objectFill) {
    if (!objectFill) return;
    if (auto* slot = objectFill->GetComponentInParent<SoundMixItem>()) slot->AssignItem(charactersMixInfo, iconDrag.Get());
}

#include "game/beat_mixer/ItemCharacterMix.h"

#include "engine/core/GameObject.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/ui/Image.h"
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
        exitDragSub_ = icon->OnExitDragHandler.Listen(this, &ItemCharacterMix::OnExitDragHandler);
        dropFillSub_ = icon->OnDropFillObjectHandler.Listen(this, &ItemCharacterMix::OnDropFillObjectHandler);
    }
}

void ItemCharacterMix::OnInit(const CharactersMixInfo* info) {
    charactersMixInfo = info;
    if (shown_) Dress();
}

void ItemCharacterMix::SetShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (!shown) {
        for (const Ref<PartCharactersMixDisplay>& d : partCharactersMixDisplay)
            if (SkeletonGraphic* g = d ? d->skeletonGraphic.Get() : nullptr) g->Release();
    }
    for (const Ref<GameObject>& stand : displayStands)
        if (GameObject* s = stand.Get()) s->SetActive(shown);
    // The tile too: out of sight it would only be clipped away, quad by quad.
    if (Image* tile = gameObject().GetComponent<Image>()) tile->SetEnabled(shown);
    if (shown) Dress();
}

// From a fresh instance: the template's look for the parts the monster lacks, its own for the rest.
void ItemCharacterMix::Dress() {
    for (const Ref<PartCharactersMixDisplay>& d : partCharactersMixDisplay)
        if (SkeletonGraphic* g = d ? d->skeletonGraphic.Get() : nullptr) g->Initialize(false);
    if (!charactersMixInfo) return;
    FillMonsterDisplay(partCharactersMixDisplay, *charactersMixInfo, nullptr);
    ShowBeatProp(charactersMixInfo->soundID);
}

bool ItemCharacterMix::isResting() const {
    const UIButton* button = btnClick.Get();
    if (!button) return true;
    const Transform& t = button->transform();
    // A rect's local x and y are its anchored position here.
    return t.anchoredPosition.x == 0 && t.anchoredPosition.y == 0 && t.localPosition.z == 0;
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
    if (!isResting()) return;
    auto* manager = DesignPattern::SceneSingleton<CharactersModeMixBeatsController>::Instance();
    if (!manager) return;
    manager->AssignMusic(charactersMixInfo, icon);
    for (SoundMixItem* slot : manager->Slots())
        if (CharacterMixController* c = slot->CurrentCharacterItemController();
            c && c->EqualConfig(charactersMixInfo)) {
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
    if (auto* slot = objectFill->GetComponentInParent<SoundMixItem>())
        slot->AssignItem(charactersMixInfo, iconDrag.Get());
}

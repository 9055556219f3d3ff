#include "game/stage/CharacterItemController.h"

#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/stage/DataController.h"
#include "game/stage/GroobleLevelItem.h"
#include "game/ui/TapPanelGroup.h"

using namespace grooble;

namespace {
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(first, last - first + 1);
}
}  // namespace

std::string CharacterItemController::IdleAnimationName() const {
    SkeletonGraphic* g = animation.Get();
    if (g && g->FindAnimation("Idle")) return "Idle";
    return "idle";
}

void CharacterItemController::Setup(const GroobleLevelItem* itemData, std::function<void()> removeAction) {
    config = itemData;
    removeCharacterAction = std::move(removeAction);
    if (SkeletonGraphic* g = animation.Get()) {
        if (itemData && itemData->skeletonDataAsset) g->skeletonDataAsset = itemData->skeletonDataAsset;
        g->Initialize(true);
        if (itemData && !itemData->skinName.empty()) {
            const std::string_view skin = Trim(itemData->skinName);
            std::string error;
            if (!g->SetSkin(skin, &error)) Log::Error(error);
            g->SetToSetupPose();
        }
        g->SetAnimation(0, IdleAnimationName(), true);
    }
    if (auto* data = DesignPattern::SceneSingleton<DataController>::Instance()) {
        if (const VfxModeLevel* vfx = data->GetVfxDataByModeId()) {
            if (vfx->vfxAppear) CreateVfxMusic(*vfx->vfxAppear);
            if (vfx->vfxMusicPlay) {
                vfxPlayMusic = CreateVfxMusic(*vfx->vfxMusicPlay);
                ShowVfx(false);
            }
        }
    }
}

GameObject* CharacterItemController::CreateVfxMusic(const Template& tmpl) {
    GameObject* g = engine().Instantiate(tmpl, &gameObject());
    if (g) g->transform().SetLocalPosition({0, 0, 0});
    return g;
}

void CharacterItemController::Start() {
    if (UIButton* b = muteButton.Get()) b->SetUpEvent([this] { OnClickMuteButton(); }, true);
    if (UIButton* b = previewButton.Get()) b->SetUpEvent([this] { OnClickPreviewButton(); }, true);
    if (UIButton* b = cancelButton.Get()) b->SetUpEvent([this] { OnClickRemoveButton(); }, true);
    if (UIButton* b = removeButton.Get()) b->SetUpEvent([this] { OnClickRemoveButton(); }, true);
    Observer::Instance().AddObserver(ObserverKey::PREVIEW_MODE, {this, &CharacterItemController::OnPreviewOnly});
    Observer::Instance().AddObserver(ObserverKey::PLAYALL_MODE, {this, &CharacterItemController::OnPlayAllMode});
    subscribed_ = true;
}

void CharacterItemController::OnDestroy() {
    if (subscribed_) {
        Observer::Instance().RemoveObserver(ObserverKey::PREVIEW_MODE, {this, &CharacterItemController::OnPreviewOnly});
        Observer::Instance().RemoveObserver(ObserverKey::PLAYALL_MODE, {this, &CharacterItemController::OnPlayAllMode});
    }
    if (isPreview) Observer::Instance().Notify(ObserverKey::PLAYALL_MODE);
}

void CharacterItemController::Front(bool front) {
    if (Canvas* c = canvas.Get()) {
        c->overrideSorting = front;
        if (front) c->sortingOrder = kFrontSortingOrder;
    }
}

void CharacterItemController::ShowVfx(bool show) {
    if (GameObject* v = vfxPlayMusic.Get()) v->SetActive(show);
}

void CharacterItemController::OnPlaySoundAnim() {
    if (!config || config->animSoundConfig.empty()) return;
    const auto& variation = config->animSoundConfig[static_cast<size_t>(soundIndex) % config->animSoundConfig.size()];
    if (SkeletonGraphic* g = animation.Get()) g->SetAnimation(0, variation.animationName, true);
}

void CharacterItemController::AddSoundIndex() {
    const int count = config ? static_cast<int>(config->animSoundConfig.size()) : 0;
    soundIndex = count > 0 ? (soundIndex + 1) % count : 0;
}

void CharacterItemController::Play() {
    Front(true);
    OnPlaySoundAnim();
    if (AudioSource* src = audioSource.Get(); src && config && !config->animSoundConfig.empty()) {
        src->clip = config->animSoundConfig[static_cast<size_t>(soundIndex) % config->animSoundConfig.size()].sound;
        src->SetVolume(1);
        src->Play();
    }
    isMuted = false;
    AddSoundIndex();
    ShowVfx(true);
}

void CharacterItemController::Pause() {
    Front(false);
    if (AudioSource* src = audioSource.Get()) src->SetVolume(0);
    if (SkeletonGraphic* g = animation.Get()) {
        g->ClearTrack(0);
        g->SetToSetupPose();
        g->SetAnimation(0, IdleAnimationName(), true);
    }
    isMuted = true;
    if (GameObject* m = iconMute.Get()) m->SetActive(true);
    ShowVfx(false);
}

void CharacterItemController::OnContinue() {
    OnPlaySoundAnim();
    if (AudioSource* src = audioSource.Get()) src->SetVolume(1);
    isMuted = false;
    if (GameObject* m = iconMute.Get()) m->SetActive(false);
    Front(true);
    ShowVfx(true);
}

void CharacterItemController::OnHideUiClick() {
    if (GameObject* p = uiClick.Get()) p->SetActive(false);
    Front(false);
}

void CharacterItemController::OnShowUiClick() {
    GameObject* p = uiClick.Get();
    if (!p) return;
    if (p->activeSelf()) p->SetActive(false);
    else if (auto* group = GetComponentInParent<TapPanelGroup>()) group->Show(*p, gameObject());
    else p->SetActive(true);
}

void CharacterItemController::OnClickMuteButton() {
    if (isMuted) OnContinue();
    else Pause();
}

void CharacterItemController::OnClickPreviewButton() {
    if (isPreview) {
        isPreview = false;
        Observer::Instance().Notify(ObserverKey::PLAYALL_MODE);
    } else {
        isPreview = true;
        Observer::Instance().Notify(ObserverKey::PREVIEW_MODE, ObserverData(config ? config->id : std::string()));
    }
}

void CharacterItemController::OnClickRemoveButton() {
    if (removeCharacterAction) {
        auto action = removeCharacterAction;  // the slot destroys this performer
        action();
    }
}

void CharacterItemController::OnPreviewOnly(const ObserverData& data) {
    if (IsDestroyed()) return;  // going with its slot
    const std::string* id = std::any_cast<std::string>(&data);
    if (id && config && *id == config->id) {
        OnContinue();
        isPreview = true;
        Front(true);
    } else {
        Pause();
        isPreview = false;
    }
}

void CharacterItemController::OnPlayAllMode(const ObserverData&) {
    if (!IsDestroyed()) OnContinue();
}

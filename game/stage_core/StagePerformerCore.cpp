/*
 * Drives one performer: its sound, animation, effect and tap panel. The manager's tick calls Play,
 * which starts the current variation and moves on to the next, while Pause and OnContinue change
 * only the volume of the clip already set. Preview spreads over the Observer bus: a button press
 * sends a key, and each live performer, the sender included, sounds if the key matches and pauses
 * otherwise. ShowVfx and LateUpdate hold the effect back to match the music as heard.
 */
#include "game/stage_core/StagePerformerCore.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/stage_core/StageMix.h"
#include "game/ui/TapPanelGroup.h"

using namespace grooble;

GameObject* StagePerformerCore::CreateVfxMusic(const Template& tmpl) {
    GameObject* g = engine().Instantiate(tmpl, &gameObject());
    if (g) g->transform().SetLocalPosition({0, 0, 0});
    return g;
}

void StagePerformerCore::Start() {
    if (UIButton* b = muteButton.Get()) b->SetUpEvent([this] { OnClickMuteButton(); }, true);
    if (UIButton* b = previewButton.Get()) b->SetUpEvent([this] { OnClickPreviewButton(); }, true);
    if (UIButton* b = cancelButton.Get()) b->SetUpEvent([this] { OnClickRemoveButton(); }, true);
    if (UIButton* b = removeButton.Get()) b->SetUpEvent([this] { OnClickRemoveButton(); }, true);
    previewSub_ = Observer::Instance().Subscribe(ObserverKey::PREVIEW_MODE, this, &StagePerformerCore::OnPreviewOnly);
    playAllSub_ = Observer::Instance().Subscribe(ObserverKey::PLAYALL_MODE, this, &StagePerformerCore::OnPlayAllMode);
}

void StagePerformerCore::OnDestroy() {
    previewSub_.Reset();  // its own callbacks go before it tells the others
    playAllSub_.Reset();
    if (!isPreview) return;
    Observer::Instance().Notify(ObserverKey::PLAYALL_MODE);
    Observer::Instance().Notify(ObserverKey::STAGE_CHANGED);  // the others sound again
}

void StagePerformerCore::Front(bool front) {
    if (Canvas* c = canvas.Get()) {
        c->overrideSorting = front;
        if (front) c->sortingOrder = kFrontSortingOrder;
    }
}

void StagePerformerCore::ShowVfx(bool show) {
    // Play asks for the effect on every tick, so only a real change may move the timestamp; a
    // repeat would start the delay again.
    if (show != vfxWanted_) {
        vfxBefore_ = vfxWanted_;
        vfxChangedAt_ = engine().time().time;
    }
    vfxWanted_ = show;
    LateUpdate();
}

void StagePerformerCore::LateUpdate() {
    GameObject* v = vfxPlayMusic.Get();
    if (!v) return;
    const GameObject* panel = uiClick.Get();
    // The effect follows the music as heard: a change shows once the latency has passed.
    const grooble::Time& time = engine().time();
    // With 0.2 s of latency, an effect switched on at 10.0 keeps its earlier state until the
    // engine time is 10.2, when the music picture time reaches 10.0.
    const bool heard = time.MusicPictureTime() >= vfxChangedAt_ ? vfxWanted_ : vfxBefore_;
    const bool show = heard && !(vfxStepsAsideForPanel_ && panel && panel->activeSelf());
    if (v->activeSelf() != show) v->SetActive(show);
}

void StagePerformerCore::Play() {
    Front(true);
    PlayVariationAnimation();
    if (AudioSource* src = audioSource.Get()) {
        if (const AudioClip* clip = VariationClip()) {
            src->clip = *clip;
            src->SetVolume(stage_mix::kPerformerVolume);
            if (loopsClip_) src->SetLoop(true);
            src->Play();
        }
    }
    isMuted = false;
    // Comes after the animation and the clip have both been taken from the current variation, so
    // the two match.
    AdvanceVariation();
    ShowVfx(true);
}

void StagePerformerCore::Pause() {
    Front(false);
    // The source is silenced, not stopped, so OnContinue can bring it back by volume alone,
    // without restarting the clip.
    if (AudioSource* src = audioSource.Get()) src->SetVolume(0);
    ShowIdle();
    isMuted = true;
    if (GameObject* m = iconMute.Get()) m->SetActive(true);
    ShowVfx(false);
}

void StagePerformerCore::OnContinue() {
    PlayVariationAnimation();
    if (AudioSource* src = audioSource.Get()) src->SetVolume(stage_mix::kPerformerVolume);
    isMuted = false;
    if (GameObject* m = iconMute.Get()) m->SetActive(false);
    Front(true);
    ShowVfx(true);
}

void StagePerformerCore::OnHideUiClick() {
    if (GameObject* p = uiClick.Get()) p->SetActive(false);
    Front(false);
}

void StagePerformerCore::OnShowUiClick() {
    GameObject* p = uiClick.Get();
    if (!p) return;
    // A second tap closes an open panel. A closed one opens through the parent group if there is
    // one, else directly.
    if (p->activeSelf()) p->SetActive(false);
    else if (auto* group = GetComponentInParent<TapPanelGroup>()) group->Show(*p, gameObject());
    else p->SetActive(true);
}

void StagePerformerCore::OnClickMuteButton() {
    if (isMuted) OnContinue();
    else Pause();
    Observer::Instance().Notify(ObserverKey::STAGE_CHANGED);
}

void StagePerformerCore::OnClickPreviewButton() {
    if (isPreview) {
        isPreview = false;
        Observer::Instance().Notify(ObserverKey::PLAYALL_MODE);
    } else {
        isPreview = true;
        // This performer receives its own broadcast too. OnPreviewOnly clears isPreview on those
        // whose key differs, so the preview moves over from whichever performer had it.
        Observer::Instance().Notify(ObserverKey::PREVIEW_MODE, PreviewKey());
    }
    // After the broadcast: every performer has taken the change by now.
    Observer::Instance().Notify(ObserverKey::STAGE_CHANGED);
}

void StagePerformerCore::OnClickRemoveButton() {
    if (removeCharacterAction) {
        auto action = removeCharacterAction;  // the slot destroys this performer
        action();
    }
}

void StagePerformerCore::OnPreviewOnly(const ObserverData& data) {
    if (IsDestroyed()) return;  // going with its slot
    if (IsPreviewKey(data)) {
        OnContinue();
        isPreview = true;
        Front(true);
    } else {
        Pause();
        isPreview = false;
    }
}

// Resumes even a performer that was muted by hand before the preview began.
void StagePerformerCore::OnPlayAllMode(const ObserverData&) {
    if (!IsDestroyed()) OnContinue();
}

// What the two stages' performers share: the audio source, the tap panel (mute, preview,
// remove) with its one-open-at-a-time group, mute that only silences (so a muted performer
// keeps its place in time), unmute that restarts the dance while the audio goes on, preview
// on the event bus, and the loop start that sets clip and dance of one variation together.
// What a variation is, how the idle pose shows and what keys a preview are the derived
// performer's. Created and destroyed by its slot; owned by its GameObject; main thread only.
#pragma once
#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/CallBackObserver.h"
#include "game/stage_core/StageMix.h"
#include "game/ui/UIButton.h"

class StagePerformerCore : public grooble::Component {
public:
    // Performers whose content has no place of its own are spread by slot across this much of
    // each side (pan units).
    static constexpr float kSpreadPan = stage_mix::kSpreadPan;
    // The pan of slot `index` of `count`, left to right; the single slot is centred.
    static float SpreadPan(int index, int count) { return stage_mix::SpreadPan(index, count); }

    static constexpr int kFrontSortingOrder = 6;
    // The tap panel's own canvas: above every performer, also a sounding one.
    static constexpr int kPanelSortingOrder = kFrontSortingOrder + 1;

    grooble::Ref<grooble::Canvas> canvas;
    grooble::Ref<grooble::AudioSource> audioSource;
    grooble::Ref<UIButton> muteButton;
    grooble::Ref<UIButton> previewButton;
    grooble::Ref<UIButton> cancelButton;
    grooble::Ref<UIButton> removeButton;
    std::function<void()> removeCharacterAction;
    bool isMuted = false;
    bool isPreview = false;
    int soundIndex = 0;
    grooble::Ref<grooble::GameObject> iconMute;
    grooble::Ref<grooble::GameObject> uiClick;
    grooble::Ref<grooble::GameObject> vfxPlayMusic;

    // Start of a loop: in front, the variation's dance and clip from their beginnings at
    // volume 1, unmuted, on to the next variation, music effect shown.
    void Play();
    // Mute: behind, volume 0 with the clip still running, idle dance, mute icon.
    void Pause();
    void OnHideUiClick();
    void ChangePreviewButtonState(bool preview) { isPreview = preview; }
    bool IsPreview() const { return isPreview; }
    bool IsMuted() const { return isMuted; }
    // The performer's own tap: shows the tap panel, or hides it when it is open. Showing goes
    // through the stage's TapPanelGroup (found among the parents), which hides any other.
    void OnShowUiClick();
    // Whether this performer stands for `content` (the stage's content record, by address).
    bool StandsFor(const void* content) const { return content == Content(); }

protected:
    void Start() override;
    void OnDestroy() override;
    // The note effect steps aside while the tap panel is open: it floats where the panel's
    // buttons are, whoever opened or closed the panel.
    void LateUpdate() override;

    // The dance of the variation `soundIndex` stands for, looping, from its first frame.
    virtual void PlayVariationAnimation() = 0;
    // The clip of that variation, or null when there is none.
    virtual const grooble::AudioClip* VariationClip() = 0;
    virtual void AdvanceVariation() = 0;
    virtual void ShowIdle() = 0;
    // The payload of this performer's "PreviewMode" broadcast, and whether one names it.
    virtual grooble::ObserverData PreviewKey() const = 0;
    virtual bool IsPreviewKey(const grooble::ObserverData& data) const = 0;
    // The content record this performer was set up with, or null.
    virtual const void* Content() const = 0;

    void OnContinue();
    void Front(bool front);
    void ShowVfx(bool show);
    grooble::GameObject* CreateVfxMusic(const grooble::Template& tmpl);
    bool loopsClip_ = false;             // Play turns the source's looping on (else the template's setting stands)
    bool vfxWanted_ = false;             // the note effect's state when the panel is closed
    bool vfxBefore_ = false;             // its state before the last change, shown until that is heard
    double vfxChangedAt_ = 0;            // game seconds of the last change
    bool vfxStepsAsideForPanel_ = true;  // false where the effect is nowhere near the panel

public:
    // The panel buttons' actions (a rebuilt mix sets mute and preview through them too).
    void OnClickMuteButton();
    void OnClickPreviewButton();

private:
    void OnClickRemoveButton();
    void OnPreviewOnly(const grooble::ObserverData& data);
    void OnPlayAllMode(const grooble::ObserverData& data);
    grooble::Subscription previewSub_, playAllSub_;
};

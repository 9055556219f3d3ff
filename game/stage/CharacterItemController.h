// A performer: one character in a stage slot with its UI skeleton, its own audio source and a
// tap panel (mute, preview, remove). Every loop start sets the clip and the dance of the same
// variation from their beginnings in one call; muting only silences the source, so a muted
// performer keeps its place in time. Created and destroyed by its slot; owned by its
// GameObject; main thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/CallBackObserver.h"
#include "game/ui/UIButton.h"

struct GroobleLevelItem;

class CharacterItemController : public grooble::Component {
public:
    static constexpr int kFrontSortingOrder = 6;
    // The tap panel's own canvas: above every performer, also a sounding one.
    static constexpr int kPanelSortingOrder = kFrontSortingOrder + 1;

    grooble::Ref<grooble::Canvas> canvas;
    grooble::Ref<grooble::SkeletonGraphic> animation;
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
    std::vector<std::string> idleAnim;
    const GroobleLevelItem* config = nullptr;
    grooble::Ref<grooble::GameObject> vfxPlayMusic;

    void Setup(const GroobleLevelItem* itemData, std::function<void()> removeAction);
    void Play();
    void Pause();
    void OnPlaySoundAnim();
    void AddSoundIndex();
    void OnHideUiClick();
    bool EqualConfig(const GroobleLevelItem* itemData) const { return itemData == config; }
    void ChangePreviewButtonState(bool preview) { isPreview = preview; }

    const GroobleLevelItem* Config() const { return config; }
    bool IsPreview() const { return isPreview; }
    bool IsMuted() const { return isMuted; }
    // "Idle" when the skeleton has it, else "idle".
    std::string IdleAnimationName() const;
    // The performer's own tap: shows the tap panel, or hides it when it is open. Showing goes
    // through the stage's TapPanelGroup (found among the parents), which hides any other.
    void OnShowUiClick();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnClickMuteButton();
    void OnClickPreviewButton();
    void OnClickRemoveButton();
    void OnPreviewOnly(const grooble::ObserverData& data);
    void OnPlayAllMode(const grooble::ObserverData& data);
    void OnContinue();
    grooble::GameObject* CreateVfxMusic(const grooble::Template& tmpl);
    void Front(bool front);
    void ShowVfx(bool show);
    bool subscribed_ = false;
};

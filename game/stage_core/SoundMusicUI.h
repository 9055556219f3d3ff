// One player-bar widget: the track name, the progress fill, previous / play-pause / next.
// It copies the shared pause state (SoundController::IsPauseMusic) on every "PlayMusic"
// broadcast, relayed by MenuTapGameController. Owned by its GameObject; main thread only.
#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UIButton.h"

class SoundMusicUI : public grooble::Component {
public:
    grooble::Ref<grooble::Text> txtSoundName;
    grooble::Ref<grooble::Image> imgFilled;
    grooble::Ref<UIButton> btnNextLeft;
    grooble::Ref<UIButton> btnNextRight;
    grooble::Ref<UIButton> btnPause;
    std::array<const grooble::Sprite*, 2> pauseSprites{};  // [0] while paused, [1] while playing
    bool isPaused = false;

    void OnPlayMusic();
    void ResetPause();

protected:
    void Start() override;
    void Update() override;
};

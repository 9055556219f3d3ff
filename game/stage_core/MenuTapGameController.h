// The player bar's host: shows or hides the bar, pauses or resumes the playlist with it, and
// keeps every bar widget's pause picture in step through the "PlayMusic" broadcast. One scene
// component, reached through SceneSingleton<MenuTapGameController>; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "game/foundation/CallBackObserver.h"
#include "game/stage_core/SoundAutoNext.h"
#include "game/stage_core/SoundMusicUI.h"

class MenuTapGameController : public grooble::Component {
public:
    std::vector<grooble::Ref<SoundMusicUI>> soundMusicUis;
    grooble::Ref<SoundAutoNext> soundAutoNext;

    void OnShow(bool show);
    void OnPause(const grooble::ObserverData& call);

protected:
    void Start() override;

private:
    grooble::Subscription playMusicSub_;
};

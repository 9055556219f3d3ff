// The home menu: the start page of the game scene. Besides the mode list it offers Mix Monsters
// and Mix Beats, walks a slow pulse over its buttons, hides the music player bar when a mode
// takes the screen and reports each mode choice to analytics. One per scene, reached through
// SceneSingleton<MenuGameController>; owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/stage_core/ModeSwitch.h"
#include "game/ui/UIButton.h"

class GamePlayModeMixMonsters;
class GamePlayModeMixBeats;

class MenuGameController : public ModeSwitch {
public:
    std::vector<grooble::Ref<grooble::GameObject>> modePlayGameControllers;  // pulse order
    grooble::Ref<UIButton> btnRewardLogin;
    grooble::Ref<UIButton> btnMixMonster;
    grooble::Ref<UIButton> btnMixBeats;
    grooble::Ref<GamePlayModeMixMonsters> modeMixMonsters;
    grooble::Ref<GamePlayModeMixBeats> modeMixBeats;
    grooble::Ref<grooble::GameObject> rectContent;  // its vertical size delta is set to 0 on enable
    int sttStart = 0;

    // Opens Mix Monsters on a new monster, closes Mix Beats, hides the player bar.
    void OnClickMixMonsterHandler() override;
    // Hides the player bar, opens Mix Beats and stops the menu music.
    void OnClickMixBeatsHandler() override;
    void OnClickBackHome() {}
    void OnClickRewardLogin() {}
    grooble::Routine OnStartAnimButton(grooble::Vec3 scaleTarget);

protected:
    void Start() override;
    void OnEnable() override;

private:
    // The buttons' actions: the analytics events around the handlers.
    void OnClickMixMonster();
    void OnClickMixBeats();
    int pulseRun_ = 0;  // counts enables; only the latest enable's pulse chain goes on (ButtonPulse)
};

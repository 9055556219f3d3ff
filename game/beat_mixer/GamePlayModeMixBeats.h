// The Mix Beats mode: a second stage played with the saved monsters. Opening builds a fresh
// palette from the saved record and an empty stage; closing clears both, silences every beat
// and gives the screen back to the menu with its music. A view inside the game scene, opened
// by the home menu; owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/ui/UIButton.h"

class ItemCharacterMix;
class CharactersModeMixBeatsController;

class GamePlayModeMixBeats : public grooble::Component {
public:
    grooble::Ref<grooble::GameObject> container;  // the palette's content rect
    grooble::Ref<UIButton> btnClickBackHome;
    const grooble::Template* characterMixObject = nullptr;  // the palette entry template
    grooble::Ref<CharactersModeMixBeatsController> modeMixBeatsController;
    std::vector<grooble::Ref<ItemCharacterMix>> lstItems;

    void OnReStartNewGame();
    void OnHideMode();
};

// The Mix Beats mode: a second stage played with the saved monsters. Opening builds a fresh
// palette from the saved record of that moment (the newest monster last) and an empty stage
// with a fixed 5 s loop; closing clears both, silences every beat and gives the screen back to
// the menu with its music. Opened before the monster content has arrived (the web build
// streams it after the menu), it waits behind the content overlay. Only the palette rows the
// scroll view shows are posed (after the scroll has moved, before drawing), so the cost of a
// frame does not grow with the saved monsters. A view inside the game scene, opened by the
// home menu; owned by its GameObject; main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/monsters/DataMix.h"
#include "game/ui/UIButton.h"

class ItemCharacterMix;
class CharactersModeMixBeatsController;
class ContentWaitOverlay;

class GamePlayModeMixBeats : public grooble::Component {
public:
    static constexpr int kPaletteColumns = 4;
    static constexpr float kPaletteRowHeight = 330;   // UI units
    static constexpr float kPaletteFullRowsPad = 10;  // UI units under whole rows

    grooble::Ref<grooble::GameObject> container;  // the palette's content rect
    grooble::Ref<UIButton> btnClickBackHome;
    const grooble::Template* characterMixObject = nullptr;  // the palette entry template
    grooble::Ref<CharactersModeMixBeatsController> modeMixBeatsController;
    std::vector<grooble::Ref<ItemCharacterMix>> lstItems;
    grooble::Ref<grooble::GameObject> emptyState;  // shown while no monster is saved
    grooble::Ref<ContentWaitOverlay> waitOverlay;
    grooble::Ref<UIButton> btnShare;  // bound by MixShare
    // Monsters of a shared mix that are not among the saved ones: shown in the palette after
    // them while the mode is open, never saved. Set before opening; cleared on leaving.
    std::vector<CharactersMixInfo> guests;

    void OnReStartNewGame();
    void OnHideMode();
    // The palette content's height for `entries` entries: whole rows of 4 at 330 each, plus 10
    // under whole rows or a further 330 for a partial row.
    static float PaletteHeight(int entries);
    bool isOpen() const;
    // The monsters the open palette shows, in saved order (the entries point into it).
    const std::vector<CharactersMixInfo>& monsters() const { return monsters_; }
    // Shows the entries whose cells meet the palette's viewport and hides the rest; an entry
    // whose icon is away from its cell (dragged) stays shown.
    void ShowVisibleEntries();

protected:
    void Start() override;
    void LateUpdate() override { ShowVisibleEntries(); }

private:
    void Open();
    void ClearPalette();
    std::vector<CharactersMixInfo> monsters_;
    std::vector<CharactersMixInfo> previous_;
};

/*
 * Turns key presses into taps on the open stage's buttons. InstallStageKeys registers a handler
 * with the keyboard focus; for each press HandleStageKey finds the stage afresh, picks a performer
 * by slot number or through Selected, opens its panel and then activates the wanted button. Reset
 * needs no performer and goes straight to its button.
 */
#include "game/session/StageKeys.h"

#include <vector>

#include "engine/ui/KeyboardFocus.h"
#include "game/session/OpenStage.h"
#include "game/stage_core/StagePerformerCore.h"
#include "game/ui/BasePopup.h"
#include "game/ui/TapPanelGroup.h"

using namespace grooble;

namespace {

// A popup without a canvas counts as open; one whose canvas is disabled does not.
bool PopupOpen(Engine& e) {
    for (BasePopup* p : e.FindObjectsOfType<BasePopup>())
        if (!p->canvas || p->canvas->enabled()) return true;
    return false;
}

bool PanelOpen(const StagePerformerCore& p) { return p.uiClick.Get() && p.uiClick->activeInHierarchy(); }

// The performer whose panel is open, else the one the keyboard focus is on.
StagePerformerCore* Selected(Engine& e, const OpenStage& stage) {
    // An open panel wins over the focus, so M acts on the performer whose buttons are showing.
    for (const OpenStageSlot& s : stage.slots)
        if (s.performer && PanelOpen(*s.performer)) return s.performer;
    // The focus may rest on something inside the performer, so its children count as well.
    if (GameObject* f = KeyboardFocus::Of(e).focused())
        for (const OpenStageSlot& s : stage.slots)
            if (StagePerformerCore* p = s.performer; p && (f == &p->gameObject() || f->IsChildOf(p->gameObject())))
                return p;
    return nullptr;
}

bool OpenPanel(Engine& e, StagePerformerCore& p) {
    // An open panel is not tapped again: pressing 3 twice leaves it open.
    if (PanelOpen(p)) return true;
    GameObject* tap = p.gameObject().Find("TapArea");
    // The tap may be accepted without the panel opening, so the result is read from the panel
    // itself.
    if (tap && KeyboardFocus::Of(e).Activate(*tap)) return PanelOpen(p);
    p.OnShowUiClick();  // something lies over the performer: what its tap would do
    return PanelOpen(p);
}

bool TapButton(Engine& e, UIButton* b) { return b && KeyboardFocus::Of(e).Activate(b->gameObject()); }

}  // namespace

bool HandleStageKey(Engine& e, const KeyEvent& key) {
    // Repeats from a held key are dropped, so holding M presses mute once.
    if (key.repeat || key.key.size() == 0) return false;
    const std::optional<OpenStage> open = FindOpenStage(e);
    if (!open || PopupOpen(e)) return false;
    const OpenStage& stage = *open;
    const std::string& k = key.key;
    KeyboardFocus& focus = KeyboardFocus::Of(e);
    if (k.size() == 1 && k[0] >= '1' && k[0] <= '7') {
        // Key '3' gives index 2; an empty slot, or one past the stage's last, leaves the key
        // unused.
        const size_t slot = size_t(k[0] - '1');
        StagePerformerCore* p = slot < stage.slots.size() ? stage.slots[slot].performer : nullptr;
        if (!p || !OpenPanel(e, *p)) return false;
        // The keyboard goes on from the panel's first button.
        if (UIButton* mute = p->muteButton.Get()) focus.SetFocus(&mute->gameObject(), focus.visible());
        return true;
    }
    if (k == "r" || k == "R") return TapButton(e, stage.reset);
    const bool mute = k == "m" || k == "M", solo = k == "s" || k == "S", remove = k == "Delete" || k == "Backspace";
    if (!mute && !solo && !remove) return false;
    StagePerformerCore* p = Selected(e, stage);
    if (!p || !OpenPanel(e, *p)) return false;
    return TapButton(e, mute ? p->muteButton.Get() : solo ? p->previewButton.Get() : p->removeButton.Get());
}

void InstallStageKeys(Engine& e) {
    struct Installed {
        bool done = false;
    };
    // The flag is kept per engine, so a second call adds no second handler.
    auto& once = e.Singleton<Installed>();
    if (once.done) return;
    once.done = true;
    Engine* engine = &e;
    KeyboardFocus::Of(e).AddKeyHandler([engine](const KeyEvent& key) { return HandleStageKey(*engine, key); });
}

#include "game/session/StageKeys.h"

#include <vector>

#include "engine/ui/KeyboardFocus.h"
#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/ui/BasePopup.h"
#include "game/ui/TapPanelGroup.h"

using namespace grooble;

namespace {

// The open stage seen the same way for both modes: its performers by slot (null: empty).
struct OpenStage {
    std::vector<StagePerformerCore*> performers;
    UIButton* reset = nullptr;
};

template <class Manager>
OpenStage StageOf(Manager& manager) {
    OpenStage s;
    for (auto* slot : manager.Slots()) s.performers.push_back(slot->CurrentCharacterItemController());
    s.reset = manager.resetButton.Get();
    return s;
}

bool FindOpenStage(Engine& e, OpenStage& out) {
    if (auto* beats = e.FindObjectOfType<GamePlayModeMixBeats>())
        if (auto* m = beats->modeMixBeatsController.Get()) {
            out = StageOf(*m);
            return true;
        }
    if (auto* stage = e.FindObjectOfType<LoadLevelController>())
        if (auto* m = stage->musicGameplayManager.Get()) {
            out = StageOf(*m);
            return true;
        }
    return false;
}

bool PopupOpen(Engine& e) {
    for (BasePopup* p : e.FindObjectsOfType<BasePopup>())
        if (!p->canvas || p->canvas->enabled()) return true;
    return false;
}

bool PanelOpen(const StagePerformerCore& p) { return p.uiClick.Get() && p.uiClick->activeInHierarchy(); }

// The performer whose panel is open, else the one the keyboard focus is on.
StagePerformerCore* Selected(Engine& e, const OpenStage& stage) {
    for (StagePerformerCore* p : stage.performers)
        if (p && PanelOpen(*p)) return p;
    if (GameObject* f = KeyboardFocus::Of(e).focused())
        for (StagePerformerCore* p : stage.performers)
            if (p && (f == &p->gameObject() || f->IsChildOf(p->gameObject()))) return p;
    return nullptr;
}

bool OpenPanel(Engine& e, StagePerformerCore& p) {
    if (PanelOpen(p)) return true;
    GameObject* tap = p.gameObject().Find("TapArea");
    if (tap && KeyboardFocus::Of(e).Activate(*tap)) return PanelOpen(p);
    p.OnShowUiClick();  // something lies over the performer: what its tap would do
    return PanelOpen(p);
}

bool TapButton(Engine& e, UIButton* b) { return b && KeyboardFocus::Of(e).Activate(b->gameObject()); }

}  // namespace

bool HandleStageKey(Engine& e, const KeyEvent& key) {
    if (key.repeat || key.key.size() == 0) return false;
    OpenStage stage;
    if (!FindOpenStage(e, stage) || PopupOpen(e)) return false;
    const std::string& k = key.key;
    KeyboardFocus& focus = KeyboardFocus::Of(e);
    if (k.size() == 1 && k[0] >= '1' && k[0] <= '7') {
        const size_t slot = size_t(k[0] - '1');
        StagePerformerCore* p = slot < stage.performers.size() ? stage.performers[slot] : nullptr;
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
    auto& once = e.Singleton<Installed>();
    if (once.done) return;
    once.done = true;
    Engine* engine = &e;
    KeyboardFocus::Of(e).AddKeyHandler([engine](const KeyEvent& key) { return HandleStageKey(*engine, key); });
}

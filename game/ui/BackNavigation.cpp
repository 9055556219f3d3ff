#include "game/ui/BackNavigation.h"

#include "engine/core/GameObject.h"
#include "game/stage/LoadLevelController.h"
#include "game/ui/BasePopup.h"
#include "game/ui/TapPanelGroup.h"

namespace BackNavigation {

namespace {
bool Visible(BasePopup& p) {
    return p.gameObject().activeInHierarchy() && (!p.canvas || p.canvas->enabled());
}
}  // namespace

Result Back(grooble::Engine& engine) {
    // PopupUI puts the popup it shows last among its siblings: the last visible one is in front.
    BasePopup* front = nullptr;
    for (BasePopup* p : engine.FindObjectsOfType<BasePopup>())
        if (Visible(*p) && (!front || p->gameObject().GetSiblingIndex() >= front->gameObject().GetSiblingIndex())) front = p;
    if (front) {
        // Its close button's own handler: some popups do more than hide (a rating answer).
        UIButton* close = front->closeButton.Get();
        if (close && close->gameObject().activeInHierarchy()) close->ClickEvent.Invoke();
        else front->HidePopup({}, false);
        return Result::ClosedPopup;
    }
    for (TapPanelGroup* group : engine.FindObjectsOfType<TapPanelGroup>())
        if (group->Current()) {
            group->HideCurrent();
            return Result::ClosedPanel;
        }
    if (auto* stage = engine.FindObjectOfType<LoadLevelController>()) {
        stage->OnBackMenuHandler();
        return Result::LeftStage;
    }
    return Result::Nothing;
}

}  // namespace BackNavigation

#include "game/session/BackNavigation.h"

#include "engine/core/GameObject.h"
#include "game/services/AdBreakView.h"
#include "game/session/OpenStage.h"
#include "game/stage_core/StageRecorder.h"
#include "game/ui/BackButton.h"
#include "game/ui/BasePopup.h"
#include "game/ui/TapPanelGroup.h"

namespace BackNavigation {

namespace {
bool Visible(BasePopup& p) { return p.gameObject().activeInHierarchy() && (!p.canvas || p.canvas->enabled()); }
}  // namespace

Result Back(grooble::Engine& engine) {
    // The ad break covers everything; under it nothing may move.
    for (AdBreakView* ad : engine.FindObjectsOfType<AdBreakView>())
        if (ad->isOpen()) {
            UIButton* close = ad->btnClose.Get();
            if (!close || !close->CanClick()) return Result::Held;
            close->ClickEvent.Invoke();
            return Result::ClosedPopup;
        }
    // PopupUI puts the popup it shows last among its siblings: the last visible one is in front.
    BasePopup* front = nullptr;
    for (BasePopup* p : engine.FindObjectsOfType<BasePopup>())
        if (Visible(*p) && (!front || p->gameObject().GetSiblingIndex() >= front->gameObject().GetSiblingIndex()))
            front = p;
    if (front) {
        // Its close button's own handler: some popups do more than hide (a rating answer).
        UIButton* close = front->closeButton.Get();
        if (close && close->gameObject().activeInHierarchy()) close->ClickEvent.Invoke();
        else front->HidePopup({}, false);
        return Result::ClosedPopup;
    }
    for (StageRecorder* recorder : engine.FindObjectsOfType<StageRecorder>()) {
        grooble::GameObject* popup = recorder->popup.Get();
        if (recorder->phase() != StageRecorder::Phase::Review || !popup || !popup->activeInHierarchy()) continue;
        if (!recorder->takeSaved()) return Result::Held;
        recorder->OnClickDiscard();  // "Done": the take is in its file
        return Result::ClosedPopup;
    }
    for (TapPanelGroup* group : engine.FindObjectsOfType<TapPanelGroup>())
        if (group->Current()) {
            group->HideCurrent();
            return Result::ClosedPanel;
        }
    if (std::optional<OpenStage> open = FindOpenStage(engine); open && open->leave) {
        open->leave();
        return open->kind == mix_code::StageKind::Music ? Result::LeftStage : Result::LeftMode;
    }
    for (BackButton* back : engine.FindObjectsOfType<BackButton>())
        if (auto* button = back->GetComponent<UIButton>(); button && back->gameObject().activeInHierarchy()) {
            button->ClickEvent.Invoke();
            return Result::LeftMode;
        }
    return Result::Nothing;
}

}  // namespace BackNavigation

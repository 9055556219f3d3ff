/*
 * Shows and hides by switching the canvas, leaving the GameObject's active state alone. Without a
 * canvas, hiding still runs the callback.
 */
#include "game/ui/BaseUI.h"

#include "engine/core/GameObject.h"

namespace UI::Presenter::Base {

void BaseUI::Awake() { Initiation(); }

void BaseUI::Initiation() { TakeCanvas(); }

void BaseUI::TakeCanvas() {
    if (!canvas) canvas = grooble::Ref<grooble::Canvas>(gameObject().GetComponentInChildren<grooble::Canvas>(true));
}

void BaseUI::OnShow() {
    if (canvas) canvas->SetEnabled(true);
}

void BaseUI::OnShow(const std::any&) { OnShow(); }

void BaseUI::OnShow(std::function<void()> callback) {
    onClosePopup = std::move(callback);
    OnShow();
}

void BaseUI::OnShow(std::function<void(const std::any&)>) { OnShow(); }

void BaseUI::OnHide() {
    TakeCanvas();
    if (canvas) canvas->SetEnabled(false);
    if (onClosePopup) {
        // Copied so the callback may replace onClosePopup while it runs; otherwise it stays and
        // runs again at the next hide.
        auto callback = onClosePopup;
        callback();
    }
}

}  // namespace UI::Presenter::Base

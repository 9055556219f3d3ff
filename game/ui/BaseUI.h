// The small base of the popup manager: a scene component with a canvas that it shows and
// hides, and a callback run when it is hidden. Owned by its GameObject; main thread only.
#pragma once
#include <any>
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"

namespace UI::Presenter::Base {

class BaseUI : public grooble::Component {
public:
    grooble::Ref<grooble::Canvas> canvas;  // the first canvas on its object or below
    std::function<void()> onClosePopup;

    virtual void Initiation();
    virtual void OnShow();
    virtual void OnShow(const std::any& object);
    virtual void OnShow(std::function<void()> callback);  // also kept as onClosePopup
    virtual void OnShow(std::function<void(const std::any&)> callback);
    virtual void OnHide();

protected:
    void Awake() override;
    void TakeCanvas();
};

}  // namespace UI::Presenter::Base

using UI::Presenter::Base::BaseUI;

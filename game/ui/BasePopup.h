// The base of every dialog (settings, tutorial, hint, monster completed, rating): filled from
// the data it is given, prepared hidden by ShowPopup, made visible by OnOpenPopup, hidden by
// HidePopup, which plays the show tweens backwards before its callbacks run. The show tweens
// are the TweenAnimation components on the popup's root, chained in their order. While a popup
// is being shown the game renders every second frame. Owned by PopupUI's object (its parent);
// main thread only.
#pragma once
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Canvas.h"
#include "game/ui/UIButton.h"

namespace UI::Presenter::Base {

class BasePopup : public grooble::Component {
public:
    using EndCallback = std::function<void(const std::any&)>;
    static constexpr int kOverlayOrder = 200;

    grooble::Ref<UIButton> closeButton;
    grooble::Ref<grooble::Canvas> canvas;
    std::vector<grooble::Ref<grooble::TweenAnimation>> tweens;  // the show sequence, in order
    EndCallback endHide;

    void ShowPopup(const std::any& data, EndCallback endShow);
    virtual void OnClickCloseHandler();
    virtual void InitializePopup(const std::any& data) = 0;
    virtual void OnOpenPopup(bool isOverride, int sortOrder);
    void SetOverlay(int sortOrder);
    void SetHidePopupAction(EndCallback end) { endHide = std::move(end); }
    virtual void HidePopup(EndCallback endHide_, bool isActive);
    virtual std::string GetPopupName() const;
    virtual void OnReOpenPopup();
    virtual void DeActivePopup();

protected:
    void Awake() override;
    void OnDestroy() override {}

private:
    void OnTweenComplete(size_t i);
    void OnTweenRewind(size_t i);
    void SetCanvas(bool enabled);
    float TweenPosition(size_t i);

    EndCallback lastComplete_;           // the endShow of the latest show
    std::function<void()> firstRewind_;  // the end of the hide in progress
};

}  // namespace UI::Presenter::Base

using UI::Presenter::Base::BasePopup;

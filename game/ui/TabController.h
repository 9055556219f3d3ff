// One tab of a tab set: a button whose click asks to be shown; showing activates its content
// and swaps its icon to tabOn, hiding does the reverse and fires the hide event.
// Owned by its GameObject; main thread only.
#pragma once
#include <functional>
#include <vector>

#include "engine/ui/Image.h"
#include "game/ui/UIButton.h"

class TabController : public UIButton {
public:
    std::vector<grooble::Ref<grooble::GameObject>> tabContent;
    grooble::Ref<grooble::Image> iconTab;
    const grooble::Sprite* tabOff = nullptr;
    const grooble::Sprite* tabOn = nullptr;
    grooble::UiEvent<TabController*> onShowEvent;
    grooble::UiEvent<TabController*> onHideEvent;

    grooble::Image* IconTab();
    template <class T, class R>
    void RegisterShowEvent(T* target, R (T::*listener)(TabController*), std::function<bool()> predicate = {}) {
        onShowEvent.AddListener(target, listener);
        if (predicate) predicate_ = std::move(predicate);  // stored, never consulted
    }
    template <class T, class R>
    void RemoveShowEvent(T* target, R (T::*listener)(TabController*)) {
        onShowEvent.RemoveListener(target, listener);
    }
    template <class T, class R>
    void RegisterHideEvent(T* target, R (T::*listener)(TabController*)) {
        onHideEvent.AddListener(target, listener);
    }
    template <class T, class R>
    void RemoveHideEvent(T* target, R (T::*listener)(TabController*)) {
        onHideEvent.RemoveListener(target, listener);
    }
    virtual void ShowTab();
    virtual void HideTab();
    bool IsShowTab() const { return isShow; }

protected:
    void Start() override;
    bool isShow = false;

private:
    void SetIcon(const grooble::Sprite* sprite);
    std::function<bool()> predicate_;
    bool iconLooked_ = false;
};
